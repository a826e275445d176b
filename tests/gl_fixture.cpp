#include "gl_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "core/frame_loop.h"
#include "core/gl.h"

namespace tessary::testing {

void EngineTest::startEngine() {
    RunOptions options;
    options.batch = true;
    options.dataFolder = data.path();
    ASSERT_TRUE(startup(options)) << "no GL window: run the GL tests under an X server";
    e = engine;
}

void EngineTest::TearDown() {
    shutdown();
    e = nullptr;
}

void EngineTest::runFrames(int n) {
    e->options.frameLimit = e->framesRendered + n;
    e->running = true;
    runLoop(*e);
}

std::array<uint8_t, 4> EngineTest::presentedPixel(int x, int y) const {
    std::array<uint8_t, 4> pixel{};
    glFinish();
    glReadBuffer(e->presentedFrameBuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    glReadBuffer(GL_BACK);
    return pixel;
}

int runProgram(const std::string &arguments, std::string &output, const std::string &environment) {
    const std::string command = environment + " " + TESSARY_PROGRAM + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    output.clear();
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tessary::testing
