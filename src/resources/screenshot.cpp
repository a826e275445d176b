// Screenshot capture and PNG writing. Main thread.
#include "resources/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/png_writer.h"

namespace tessary {

namespace {

constexpr int bestCompression = 9;

// Creates the first "screen<n>.png" of the data folder that does not exist. O_EXCL never
// opens an existing name and never follows a link, dangling or not, so a shot cannot be
// written outside the folder or over another file. Null (reported) when none can be made.
FILE *createScreenshotFile(const Engine &engine, std::string &path) {
    for (int n = 1; n < INT_MAX; ++n) {
        path = dataFilePath(engine, "screen" + std::to_string(n), "png");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            FILE *file = fdopen(fd, "wb");
            if (!file) close(fd);
            return file;
        }
        if (errno != EEXIST) {
            reportFileProblem(path, std::string("screenshot not written: ") + std::strerror(errno));
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

size_t screenshotRowSize(int width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

bool saveScreenshot(Engine &engine) {
    platform::makeCurrent(engine.window, engine.glContext);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0) return true;
    const size_t rowSize = screenshotRowSize(width);
    Image shot{std::vector<uint8_t>(rowSize * height), width, height, 3};
    // The presented frame: the front buffer, or the back buffer right after the swap where
    // the driver does not return the front one (decided at context creation).
    glFinish();
    glReadBuffer(engine.presentedFrameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, shot.pixels.data());
    glReadBuffer(GL_BACK);
    // GL pads each row to 4 bytes; the image holds them packed.
    const size_t packed = size_t(width) * 3;
    for (int y = 1; y < height; ++y)
        std::memmove(shot.pixels.data() + y * packed, shot.pixels.data() + y * rowSize, packed);
    shot.pixels.resize(packed * height);
    std::string path;
    FILE *file = createScreenshotFile(engine, path);
    if (!file) return true;
    const bool written = writePng(file, shot, bestCompression);
    if (std::fclose(file) != 0 || !written) {
        // A half-written file would take the number and hold no picture.
        unlink(path.c_str());
        reportFileProblem(path, "screenshot not written");
    }
    return true;
}

}  // namespace tessary
