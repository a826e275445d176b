// Screenshot capture and PNG writing. Main thread.
#include "resources/screenshot.h"

#include <FreeImage.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"

namespace tessary {

namespace {

// The first "screen<n>.png" of the data folder that cannot be opened for reading.
std::string nextScreenshotPath(const Engine &engine) {
    for (int n = 1;; ++n) {
        const std::string path = dataFilePath(engine, "screen" + std::to_string(n), "png");
        FILE *file = std::fopen(path.c_str(), "rb");
        if (!file) return path;
        std::fclose(file);
    }
}

}  // namespace

size_t screenshotRowSize(int width) { return (3 * static_cast<size_t>(width) + 3) & ~size_t{3}; }

bool saveScreenshot(Engine &engine) {
    platform::makeCurrent(engine.window, engine.glContext);
    const std::string path = nextScreenshotPath(engine);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    const size_t rowSize = screenshotRowSize(width);
    std::vector<uint8_t> pixels(rowSize * height);
    // The presented frame: the front buffer, or the back buffer right after the swap where
    // the driver does not return the front one (decided at context creation).
    glFinish();
    glReadBuffer(engine.presentedFrameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    FIBITMAP *bitmap = FreeImage_ConvertFromRawBits(pixels.data(), width, height, static_cast<int>(rowSize), 24,
                                                    0xFF0000, 0x00FF00, 0x0000FF, FALSE);
    if (bitmap) {
        FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_Z_BEST_COMPRESSION);
        FreeImage_Unload(bitmap);
    }
    return true;
}

}  // namespace tessary
