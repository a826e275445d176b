// Screenshots: the last presented frame written to the next free "screen<n>.png" of the
// data folder. Main thread, between frames.
#pragma once

#include <cstddef>

namespace tessary {

struct Engine;

// Writes the viewport of the presented frame as a PNG. Returns true (a failed write is
// not reported).
bool saveScreenshot(Engine &engine);

// Bytes per row of a 24-bit image of the given width, padded to a multiple of 4.
size_t screenshotRowSize(int width);

}  // namespace tessary
