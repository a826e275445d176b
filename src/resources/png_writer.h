// PNG encoding of plain pixel buffers through libpng: screenshots, recorded frames, light maps
// and the images the tools make. Any thread; never calls GL.
#pragma once

#include <cstdint>
#include <cstdio>

#include "resources/image.h"

namespace tessary {

// How rows are prepared for compression: libpng's adaptive choice among its row filters, or
// none at all, which encodes rendered frames (large flat areas) about 2.5 times faster and
// about as small.
enum class PngRows : uint8_t { adaptive, unfiltered };

// Encodes the image (bottom row first, 1, 3 or 4 channels) as an 8-bit PNG into an open file,
// top row first as PNG stores it. compressionLevel is zlib's 0 (none) .. 9 (best). The caller
// opens and closes the file, so each caller keeps its own rule for which files it may write.
// False when the image is empty or malformed or a write fails.
bool writePng(FILE *file, const Image &image, int compressionLevel, PngRows rows = PngRows::adaptive);

}  // namespace tessary
