#include "gl_fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/clock.h"
#include "core/frame_loop.h"
#include "core/gl.h"

namespace tessary::testing {

void EngineTest::startEngine(bool watch) {
    RunOptions options;
    options.batch = true;
    options.watch = watch;
    options.dataFolder = data.path();
    // A failed assertion here would only leave this helper, and the test would go on with a
    // null engine: the exception ends the test itself, which Google Test reports as a failure.
    if (!startup(options))
        throw std::runtime_error("no GL window: run the GL tests under an X server (scripts/with_display.sh)");
    e = engine;
    // The expected pictures and capabilities are those of Mesa's software renderer.
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        throw std::runtime_error(std::string("the GL tests expect Mesa's llvmpipe, not ") + (renderer ? renderer : "none") +
                                 ": run them through scripts/with_display.sh");
}

void EngineTest::TearDown() {
    shutdown();
    e = nullptr;
    clock::useWallClock();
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

std::vector<uint8_t> EngineTest::presentedFrame() const {
    std::vector<uint8_t> pixels(size_t(e->windowWidth) * e->windowHeight * 4);
    glFinish();
    glReadBuffer(e->presentedFrameBuffer);
    glReadPixels(0, 0, e->windowWidth, e->windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    return pixels;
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
