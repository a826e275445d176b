// Decoding image files into plain pixel buffers: PNG through libpng and JPEG through
// libjpeg-turbo, chosen by the file's signature alone; any other content is refused.
// No metadata is read (no EXIF, text, colour profile or gamma). Any thread; never calls GL.
#pragma once

#include <cstdio>

#include "resources/image.h"

namespace tessary {

// Largest side an image file may declare, whatever the GL takes.
constexpr int maxImageSide = 16384;

// Decodes a PNG or JPEG file from its current position (its start) into 8-bit luminance,
// RGB or RGBA, bottom row first. A file declaring a side larger than maxSide is refused
// before anything is allocated for its pixels. False, with an empty image, when the file
// is neither format, is damaged or cut short, or declares too large a size.
bool decodeImage(FILE *file, int maxSide, Image &image);

// The decoders behind decodeImage, for a file known to start with their signature.
bool decodePng(FILE *file, int maxSide, Image &image);
bool decodeJpeg(FILE *file, int maxSide, Image &image);

}  // namespace tessary
