// Images for the generators of example data: an RGB image painted by a colour function,
// written as a PNG file through the engine's libpng writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "resources/image.h"
#include "resources/png_writer.h"

namespace images {

// A size x size RGB image from a colour function paint(x, y, rgb) of the pixel centres, x and
// y in 0..1 with y upwards, written at best compression.
template <typename Paint>
bool writeImage(const std::string &path, int size, Paint paint) {
    tessary::Image image{{}, size, size, 3};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double rgb[3];
            paint((x + 0.5) / size, (y + 0.5) / size, rgb);
            for (double c : rgb) image.pixels.push_back(static_cast<uint8_t>(std::lround(255 * std::clamp(c, 0.0, 1.0))));
        }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

}  // namespace images
