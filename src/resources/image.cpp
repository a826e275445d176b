// Image reading from the data folder and the pixel operations before upload. Any thread; no GL.
#include "resources/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/data_file.h"
#include "core/engine.h"
#include "platform/platform.h"
#include "resources/image_decode.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// The png file of NAME, else its jpg file; empty when neither exists.
std::string imagePath(const Engine &engine, const std::string &name) {
    for (const char *extension : {"png", "jpg"}) {
        const std::string path = dataFilePath(engine, name, extension);
        // Any entry: one that is no regular file is refused when opened, and says why.
        if (dataFileExists(path)) return path;
    }
    return {};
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

std::string missingFacesText(const char *what, const std::string &dataFolder, const std::string &name,
                             const char *const (&suffixes)[6]) {
    std::string missing;
    for (const char *suffix : suffixes) {
        const std::string face = name + suffix;
        if (dataFileExists(platform::resolvePath(dataFolder, face + ".png")) ||
            dataFileExists(platform::resolvePath(dataFolder, face + ".jpg")))
            continue;
        missing += (missing.empty() ? "" : ", ") + face;
    }
    if (missing.empty()) return missing;
    return std::string(what) + " faces missing: " + missing + " (each a .png or .jpg in " + dataFolder + ")";
}

bool readImage(const Engine &engine, const std::string &name, Image &image, ImageRefusal *refusal) {
    image = Image{};
    if (!isPlainDataName(name)) return false;
    const std::string path = imagePath(engine, name);
    if (path.empty()) return false;
    std::string why;
    FILE *file = openDataFile(path, imageFileLimit, &why);
    const bool decoded =
        file && decodeFittedImage(file, std::min(maxImageSide, engine.maxTextureSize), engine.textureSizeCap, image, &why);
    if (file) std::fclose(file);
    // A file gone since it was found is missing, not refused.
    if (!decoded && refusal && !why.empty()) *refusal = ImageRefusal{path, why};
    return decoded;
}

bool fitSize(int &width, int &height, int cap) {
    int fittedWidth = floorTextureSize(width), fittedHeight = floorTextureSize(height);
    if (cap > 0) {
        fittedWidth = std::min(fittedWidth, cap);
        fittedHeight = std::min(fittedHeight, cap);
    }
    if (fittedWidth == width && fittedHeight == height) return false;
    width = fittedWidth;
    height = fittedHeight;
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
