// Screenshot capture and PNG writing. Main thread.
#include "resources/screenshot.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/png_writer.h"

namespace tessary {

namespace {

namespace fs = std::filesystem;

constexpr int bestCompression = 9;

// The numbers taken by the folder's screenshot names, in one pass over the folder.
std::unordered_set<int> takenScreenshotNumbers(const std::string &folder) {
    std::unordered_set<int> taken;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        if (const int n = screenshotNumber(entry->path().filename().string())) taken.insert(n);
    return taken;
}

// Creates the first "screen<n>.png" of the data folder whose number no name of the folder
// takes in any letter case. O_EXCL never opens an existing name and never follows a link,
// dangling or not, so a shot cannot be written outside the folder or over another file; a
// name made since the folder was read moves the shot on to the next free number. Null
// (reported) when none can be made.
FILE *createScreenshotFile(const Engine &engine, std::string &path) {
    const std::unordered_set<int> taken = takenScreenshotNumbers(engine.dataFolder);
    for (int n = 1; n < INT_MAX; ++n) {
        if (taken.count(n)) continue;
        path = engine.dataFolder + "screen" + std::to_string(n) + ".png";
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

int screenshotNumber(const std::string &fileName) {
    // "screen", the number as "%d" writes it, ".png": at least 11 characters.
    const size_t digits = fileName.size() - 10;
    if (fileName.size() < 11 || digits > 9 || strncasecmp(fileName.c_str(), "screen", 6) != 0 ||
        strcasecmp(fileName.c_str() + 6 + digits, ".png") != 0 || fileName[6] == '0')
        return 0;
    int n = 0;
    for (size_t i = 6; i < 6 + digits; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9') return 0;
        n = 10 * n + (fileName[i] - '0');
    }
    return n;
}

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
