// Saving a tool's image as a PNG file with the engine's encoder, at best compression.
#pragma once

#include <cstdio>
#include <string>

#include "resources/png_writer.h"

namespace tools {

inline bool savePng(const std::string &path, const tessary::Image &image) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

}  // namespace tools
