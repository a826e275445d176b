// Small image files written for the tests: PNG through the engine's encoder or, for the
// forms it does not write (palettes, 16-bit, grey with alpha, transparency chunks), through
// libpng directly; JPEG, baseline or progressive, through libjpeg-turbo.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "resources/image.h"
#include "resources/image_decode.h"
#include "resources/png_writer.h"

namespace tessary::testing {

// RGBA of one pixel, for building test images.
struct Colour {
    uint8_t r, g, b, a;
};

enum class ImageFile { png, jpeg, progressiveJpeg };

// A width x height image of 8 (grey: the red of the colour), 24 or 32 bits whose pixel
// (x, y), y from the bottom, is colour(x, y).
inline Image makeBitmap(int width, int height, int bpp, const std::function<Colour(int, int)> &colour) {
    const int channels = bpp / 8;
    Image image{std::vector<uint8_t>(size_t(width) * height * channels), width, height, channels};
    uint8_t *pixel = image.pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += channels) {
            const Colour c = colour(x, y);
            const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < channels; ++k) pixel[k] = rgba[k];
        }
    return image;
}

// A JPEG of quality 95 through libjpeg-turbo; grey or RGB.
inline bool writeJpeg(FILE *file, const Image &image, bool progressive) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = JDIMENSION(image.width);
    jpeg.image_height = JDIMENSION(image.height);
    jpeg.input_components = image.channels;
    jpeg.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 95, TRUE);
    if (progressive) jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    const size_t rowBytes = size_t(image.width) * image.channels;
    while (jpeg.next_scanline < jpeg.image_height) {
        // The file's first scanline is the image's top row, its last in memory.
        JSAMPROW row = const_cast<uint8_t *>(image.pixels.data()) + (image.height - 1 - jpeg.next_scanline) * rowBytes;
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return true;
}

// Writes the image (colour alpha is dropped in a JPEG); true when written.
inline bool saveBitmap(const Image &image, const std::string &path, ImageFile format = ImageFile::png) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    Image written = image;
    if (format != ImageFile::png && image.channels == 4) {
        written = makeBitmap(image.width, image.height, 24, [&](int x, int y) {
            const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * 4];
            return Colour{p[0], p[1], p[2], 255};
        });
    }
    const bool ok = format == ImageFile::png ? writePng(file, written, 6)
                                             : writeJpeg(file, written, format == ImageFile::progressiveJpeg);
    return std::fclose(file) == 0 && ok;
}

// A 64 x 64 PNG of any colour type and depth through libpng, every pixel the same samples
// (palette indices, grey, grey and alpha, RGB or RGBA at the given depth), with an optional
// palette and transparency chunk (palette alphas, or the one transparent grey or RGB).
struct PngForm {
    int colorType;
    int depth;
    std::vector<uint16_t> samples;
    std::vector<png_color> palette = {};
    std::vector<uint8_t> paletteAlpha = {};
    std::vector<uint16_t> transparent = {};  // grey, or red, green, blue
};

inline bool writePngForm(const std::string &path, const PngForm &form) {
    constexpr int side = 64;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, form.depth, form.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!form.palette.empty()) png_set_PLTE(png, info, form.palette.data(), int(form.palette.size()));
    png_color_16 colour{};
    if (form.transparent.size() == 1) colour.gray = form.transparent[0];
    if (form.transparent.size() == 3) colour.red = form.transparent[0], colour.green = form.transparent[1], colour.blue = form.transparent[2];
    if (!form.paletteAlpha.empty() || !form.transparent.empty())
        png_set_tRNS(png, info, form.paletteAlpha.data(), int(form.paletteAlpha.size()), &colour);
    png_write_info(png, info);
    // One row of packed samples, most significant bits first, 16-bit samples big-endian.
    std::vector<uint8_t> row(size_t(side) * form.samples.size() * 2 + 1, 0);
    size_t bit = 0;
    for (int x = 0; x < side; ++x)
        for (uint16_t sample : form.samples)
            for (int b = form.depth - 1; b >= 0; --b, ++bit)
                if (sample >> b & 1) row[bit / 8] |= uint8_t(0x80 >> bit % 8);
    for (int y = 0; y < side; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// RGB of pixel (x, y), y from the bottom, of a PNG or JPEG file; black when it cannot be read.
inline Colour pixelOfImage(const std::string &path, int x, int y) {
    FILE *file = std::fopen(path.c_str(), "rb");
    Image image;
    const bool read = file && decodeImage(file, maxImageSide, image);
    if (file) std::fclose(file);
    if (!read || x >= image.width || y >= image.height) return {0, 0, 0, 0};
    const uint8_t *pixel = &image.pixels[(size_t(y) * image.width + x) * image.channels];
    if (image.channels == 1) return {pixel[0], pixel[0], pixel[0], 255};
    return {pixel[0], pixel[1], pixel[2], 255};
}

// An image file of one colour.
inline bool writeSolidImage(const std::string &path, int width, int height, int bpp, Colour colour,
                            ImageFile format = ImageFile::png) {
    return saveBitmap(makeBitmap(width, height, bpp, [&](int, int) { return colour; }), path, format);
}

}  // namespace tessary::testing

namespace tessary::testing {

// Copies the bundled font (Data/FONT.png and Data/FONT.fnt) into a test's data folder, so
// that it takes texture entry 0 at start-up as in a real run.
inline void copyBundledFont(const std::string &dataFolder) {
    const std::string bundled = std::string(TEST_SOURCE_DIR) + "/../Data/";
    for (const char *file : {"FONT.png", "FONT.fnt"})
        std::filesystem::copy_file(bundled + file, dataFolder + file,
                                   std::filesystem::copy_options::overwrite_existing);
}

// A font in which every character from 32 to 126 is the same 16 x 16 block, white in its top
// half and black in its bottom half, 16 texels wide: text drawn upright shows a white band
// above a dark one, starting at its top-left corner.
inline void writeBlockFont(const std::string &dataFolder) {
    saveBitmap(makeBitmap(64, 64, 24,
                          [](int x, int y) {
                              const uint8_t lit = x < 16 && y >= 56 ? 255 : 0;  // y counts from the bottom
                              return Colour{lit, lit, lit, 255};
                          }),
               dataFolder + "FONT.png");
    std::vector<uint8_t> file = {'B', 'M', 'F', 3, 4};
    auto put16 = [&](int value) {
        file.push_back(uint8_t(value & 0xFF));
        file.push_back(uint8_t((value >> 8) & 0xFF));
    };
    const int glyphs = 126 - 32 + 1, size = 4 + 18 * glyphs;
    put16(size);
    put16(0);
    for (int id = 32; id <= 126; ++id) {
        // id; x, y, width, height; xoffset, yoffset, xadvance; two unused bytes.
        for (const int value : {id, 0, 0, 16, 16, 0, 0, 16, 0}) put16(value);
    }
    FILE *out = std::fopen((dataFolder + "FONT.fnt").c_str(), "wb");
    if (!out) return;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

}  // namespace tessary::testing
