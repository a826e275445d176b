// PNG encoding through libpng. Any thread.
#include "resources/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace tessary {

namespace {

int colorType(int channels) {
    switch (channels) {
    case 1:
        return PNG_COLOR_TYPE_GRAY;
    case 3:
        return PNG_COLOR_TYPE_RGB;
    case 4:
        return PNG_COLOR_TYPE_RGBA;
    default:
        return -1;
    }
}

// libpng reports errors by longjmp to the setjmp in encode, without printing them: the
// caller says what failed. Warnings are dropped.
[[noreturn]] void abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void dropWarning(png_structp, png_const_charp) {}

// Kept apart from writePng so that no object with a destructor lives across the setjmp.
bool encode(png_structp png, png_infop info, FILE *file, const Image &image, int type, int level, PngRows rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, level);
    if (rows == PngRows::unfiltered) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowSize = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    // The image is stored bottom row first; PNG wants the top row first.
    for (int32_t row = image.height - 1; row >= 0; --row)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(row) * rowSize);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePng(FILE *file, const Image &image, int compressionLevel, PngRows rows) {
    const int type = colorType(image.channels);
    if (!file || type < 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, abandon, dropWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const bool written = info && encode(png, info, file, image, type, compressionLevel, rows);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written && std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace tessary
