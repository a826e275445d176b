// Small images written through FreeImage for the texture tests.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tessary::testing {

// RGBA of one pixel, for building test images.
struct Colour {
    uint8_t r, g, b, a;
};

// A width x height bitmap of 8 (grey), 24 or 32 bits whose pixel (x, y), y from the bottom,
// is colour(x, y); the caller unloads it.
inline FIBITMAP *makeBitmap(int width, int height, int bpp, const std::function<Colour(int, int)> &colour) {
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, bpp);
    if (bpp == 8) {
        RGBQUAD *palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    for (int y = 0; y < height; ++y) {
        BYTE *pixel = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x, pixel += bpp / 8) {
            const Colour c = colour(x, y);
            if (bpp == 8) {
                pixel[0] = c.r;
                continue;
            }
            pixel[FI_RGBA_RED] = c.r;
            pixel[FI_RGBA_GREEN] = c.g;
            pixel[FI_RGBA_BLUE] = c.b;
            if (bpp == 32) pixel[FI_RGBA_ALPHA] = c.a;
        }
    }
    return bitmap;
}

// Saves and unloads the bitmap; true when written.
inline bool saveBitmap(FIBITMAP *bitmap, const std::string &path, FREE_IMAGE_FORMAT format = FIF_PNG) {
    const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0);
    FreeImage_Unload(bitmap);
    return saved;
}

// RGB of pixel (x, y), y from the bottom, of a 24- or 32-bit image file; black when the
// file cannot be read.
inline Colour pixelOfImage(const std::string &path, int x, int y) {
    FIBITMAP *image = FreeImage_Load(FreeImage_GetFileType(path.c_str(), 0), path.c_str(), 0);
    if (!image) return {0, 0, 0, 0};
    const BYTE *pixel = FreeImage_GetScanLine(image, y) + x * (FreeImage_GetBPP(image) / 8);
    const Colour colour{pixel[FI_RGBA_RED], pixel[FI_RGBA_GREEN], pixel[FI_RGBA_BLUE], 255};
    FreeImage_Unload(image);
    return colour;
}

// A PNG of one colour.
inline bool writeSolidImage(const std::string &path, int width, int height, int bpp, Colour colour,
                            FREE_IMAGE_FORMAT format = FIF_PNG) {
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

}  // namespace tessary::testing
