// The choice of decoder by signature. Any thread.
#include "resources/image_decode.h"

#include <cstring>

namespace tessary {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr unsigned char jpegSignature[3] = {0xFF, 0xD8, 0xFF};

}  // namespace

bool decodeImage(FILE *file, int maxSide, Image &image) {
    image = Image{};
    unsigned char start[8] = {};
    const long origin = std::ftell(file);
    const size_t got = std::fread(start, 1, sizeof start, file);
    if (origin < 0 || std::fseek(file, origin, SEEK_SET) != 0) return false;
    if (got == sizeof pngSignature && std::memcmp(start, pngSignature, sizeof pngSignature) == 0)
        return decodePng(file, maxSide, image);
    if (got >= sizeof jpegSignature && std::memcmp(start, jpegSignature, sizeof jpegSignature) == 0)
        return decodeJpeg(file, maxSide, image);
    return false;
}

}  // namespace tessary
