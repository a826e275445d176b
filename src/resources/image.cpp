// Image reading through FreeImage and the pixel operations before upload. Any thread; no GL.
#include "resources/image.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// Owns one FreeImage bitmap.
struct Bitmap {
    FIBITMAP *dib = nullptr;
    explicit Bitmap(FIBITMAP *bitmap) : dib(bitmap) {}
    ~Bitmap() {
        if (dib) FreeImage_Unload(dib);
    }
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;
    // Takes over a converted bitmap; keeps the current one when the conversion failed or
    // returned the same bitmap.
    void replace(FIBITMAP *converted) {
        if (!converted || converted == dib) return;
        FreeImage_Unload(dib);
        dib = converted;
    }
};

bool canOpen(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The png file of NAME, else its jpg file; empty when neither can be opened.
std::string imagePath(const Engine &engine, const std::string &name) {
    for (const char *extension : {"png", "jpg"}) {
        const std::string path = dataFilePath(engine, name, extension);
        if (canOpen(path)) return path;
    }
    return {};
}

// Brings any bitmap to 8-bit grey, 24-bit RGB or 32-bit RGBA: 16-bit samples keep their
// high byte, palettes are expanded (with alpha when the palette has transparency), greys of
// 1 or 4 bits are widened to 8, other sample types are scaled to 8-bit grey.
void convertToStandardDepth(Bitmap &bitmap) {
    switch (FreeImage_GetImageType(bitmap.dib)) {
    case FIT_BITMAP:
        break;
    case FIT_UINT16:
        bitmap.replace(FreeImage_ConvertTo8Bits(bitmap.dib));
        return;
    case FIT_RGB16:
    case FIT_RGBF:
        bitmap.replace(FreeImage_ConvertTo24Bits(bitmap.dib));
        return;
    case FIT_RGBA16:
    case FIT_RGBAF:
        bitmap.replace(FreeImage_ConvertTo32Bits(bitmap.dib));
        return;
    default:
        bitmap.replace(FreeImage_ConvertToStandardType(bitmap.dib, TRUE));
        return;
    }
    const unsigned bpp = FreeImage_GetBPP(bitmap.dib);
    if (bpp == 24 || bpp == 32) return;
    const FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(bitmap.dib);
    const bool transparent = FreeImage_IsTransparent(bitmap.dib);
    if (bpp == 8 && colorType == FIC_MINISBLACK && !transparent) return;
    const bool grey = colorType == FIC_MINISBLACK || colorType == FIC_MINISWHITE;
    if (bpp <= 8 && grey && !transparent)
        bitmap.replace(FreeImage_ConvertToGreyscale(bitmap.dib));
    else if (transparent)
        bitmap.replace(FreeImage_ConvertTo32Bits(bitmap.dib));
    else
        bitmap.replace(FreeImage_ConvertTo24Bits(bitmap.dib));
}

// Copies the rows without the library's row padding; colour pixels leave in red, green,
// blue (alpha) order whatever the library's byte order.
void copyPixels(FIBITMAP *dib, Image &image) {
    const int channels = image.channels;
    const size_t rowBytes = static_cast<size_t>(image.width) * channels;
    const unsigned pitch = FreeImage_GetPitch(dib);
    const uint8_t *bits = FreeImage_GetBits(dib);
    image.pixels.resize(rowBytes * image.height);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t *source = bits + static_cast<size_t>(y) * pitch;
        uint8_t *target = image.pixels.data() + y * rowBytes;
        if (channels == 1) {
            std::memcpy(target, source, rowBytes);
            continue;
        }
        for (int x = 0; x < image.width; ++x, source += channels, target += channels) {
            target[0] = source[FI_RGBA_RED];
            target[1] = source[FI_RGBA_GREEN];
            target[2] = source[FI_RGBA_BLUE];
            if (channels == 4) target[3] = source[FI_RGBA_ALPHA];
        }
    }
}

// 2 x 2 blocks to one pixel, the mean rounded as GLU rounds it. FixedChannels 0: use channels.
template <int FixedChannels>
void halveBlocks(const uint8_t *pixels, int width, int halfWidth, int halfHeight, int channels, uint8_t *target) {
    const int stride = FixedChannels ? FixedChannels : channels;
    const size_t rowBytes = static_cast<size_t>(width) * stride;
    for (int y = 0; y < halfHeight; ++y) {
        const uint8_t *top = pixels + 2 * y * rowBytes;
        const uint8_t *bottom = top + rowBytes;
        for (int x = 0; x < halfWidth; ++x, top += 2 * stride, bottom += 2 * stride)
            for (int c = 0; c < stride; ++c)
                *target++ = static_cast<uint8_t>((top[c] + top[c + stride] + bottom[c] + bottom[c + stride] + 2) >> 2);
    }
}

}  // namespace

bool isPlainDataName(const std::string &name) {
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

bool readImage(const Engine &engine, const std::string &name, Image &image) {
    image = Image{};
    if (!isPlainDataName(name)) return false;
    const std::string path = imagePath(engine, name);
    if (path.empty()) return false;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return false;
    Bitmap bitmap(FreeImage_Load(format, path.c_str(), 0));
    if (!bitmap.dib) return false;
    convertToStandardDepth(bitmap);

    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.dib));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.dib));
    int fitWidth = floorTextureSize(width), fitHeight = floorTextureSize(height);
    const int cap = engine.textureSizeCap;
    const bool withinCap = cap <= 0 || (width <= cap && height <= cap);
    if (width != fitWidth || height != fitHeight || !withinCap) {
        if (cap > 0 && fitWidth > cap) fitWidth = cap;
        if (cap > 0 && fitHeight > cap) fitHeight = cap;
        bitmap.replace(FreeImage_Rescale(bitmap.dib, fitWidth, fitHeight, FILTER_BICUBIC));
    }

    const unsigned bpp = FreeImage_GetBPP(bitmap.dib);
    if (FreeImage_GetImageType(bitmap.dib) != FIT_BITMAP || (bpp != 8 && bpp != 24 && bpp != 32)) return false;
    image.channels = static_cast<int32_t>(bpp / 8);
    image.width = static_cast<int32_t>(FreeImage_GetWidth(bitmap.dib));
    image.height = static_cast<int32_t>(FreeImage_GetHeight(bitmap.dib));
    copyPixels(bitmap.dib, image);
    return true;
}

void mirrorRows(Image &image) {
    const int channels = image.channels;
    for (int y = 0; y < image.height; ++y) {
        uint8_t *row = image.pixels.data() + static_cast<size_t>(y) * image.width * channels;
        for (int left = 0, right = image.width - 1; left < right; ++left, --right)
            std::swap_ranges(row + left * channels, row + (left + 1) * channels, row + right * channels);
    }
}

void flipRows(Image &image) {
    const size_t rowBytes = static_cast<size_t>(image.width) * image.channels;
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.pixels.begin() + top * rowBytes, image.pixels.begin() + (top + 1) * rowBytes,
                         image.pixels.begin() + bottom * rowBytes);
}

void invertBytes(Image &image) {
    for (uint8_t &value : image.pixels) value = static_cast<uint8_t>(255 - value);
}

void halveImage(const uint8_t *pixels, int width, int height, int channels, std::vector<uint8_t> &half) {
    const int halfWidth = width > 1 ? width / 2 : 1;
    const int halfHeight = height > 1 ? height / 2 : 1;
    half.resize(static_cast<size_t>(halfWidth) * halfHeight * channels);
    if (width > 1 && height > 1) {
        // The common case runs with the channel count known to the compiler.
        switch (channels) {
        case 1: halveBlocks<1>(pixels, width, halfWidth, halfHeight, channels, half.data()); break;
        case 3: halveBlocks<3>(pixels, width, halfWidth, halfHeight, channels, half.data()); break;
        case 4: halveBlocks<4>(pixels, width, halfWidth, halfHeight, channels, half.data()); break;
        default: halveBlocks<0>(pixels, width, halfWidth, halfHeight, channels, half.data()); break;
        }
        return;
    }
    // A single row or column: pairs of neighbours, their mean truncated as GLU does.
    const size_t count = half.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t first = (i / channels) * 2 * channels + i % channels;
        half[i] = static_cast<uint8_t>((pixels[first] + pixels[first + channels]) / 2);
    }
}

}  // namespace tessary
