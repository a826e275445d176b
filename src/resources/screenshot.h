// Screenshots: the last presented frame written to the next free "screen<n>.png" of the
// data folder. Main thread, between frames.
#pragma once

#include <cstddef>
#include <string>

namespace tessary {

struct Engine;

// Writes the viewport of the presented frame as a PNG. Returns true (a failed write is
// not reported).
bool saveScreenshot(Engine &engine);

// The number n of a file named "screen<n>.png" in any letter case, n written as "%d" makes
// it (no sign, no leading zero, at most 9 digits); 0 for any other name.
int screenshotNumber(const std::string &fileName);

// Bytes per row of a 24-bit image of the given width, padded to a multiple of 4.
size_t screenshotRowSize(int width);

}  // namespace tessary
