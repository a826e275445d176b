// Images read from the data folder into plain pixel buffers, and the pixel operations the
// texture manager applies before upload (mirroring, flipping, mipmap halving).
// Any thread; never calls GL. Each Image owns its pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

struct Engine;

// Tightly packed pixels, bottom row first; red, green, blue (and alpha) or luminance.
struct Image {
    std::vector<uint8_t> pixels;  // channels x width x height bytes
    int32_t width = 0;            // pixels
    int32_t height = 0;           // pixels
    int32_t channels = 0;         // bytes per pixel: 1 luminance, 3 RGB, 4 RGBA
};

// True when NAME names a file directly inside the data folder: no path separator, no "..".
bool isPlainDataName(const std::string &name);

// Why an image file was refused.
struct ImageRefusal {
    std::string path;    // the file
    std::string reason;  // a few words, such as "declares 65500 x 65500 pixels, more than 16384 on a side"
};
// The faces of a sky box and of a cube map: NAME followed by each suffix, in the order their
// loaders read them.
inline constexpr const char *skyboxFaceSuffixes[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};
inline constexpr const char *cubeMapFaceSuffixes[6] = {"_right", "_left", "_top", "_bottom", "_back", "_front"};

// Which faces NAME + suffix the data folder holds neither as png nor as jpg: "sky box faces
// missing: sky_top, sky_front (each a .png or .jpg in DATA)" with what = "sky box"; empty
// when every face is there.
std::string missingFacesText(const char *what, const std::string &dataFolder, const std::string &name,
                             const char *const (&suffixes)[6]);

// Reads the image NAME (the "png" file, else the "jpg" file) from the data folder, converts
// other bit depths to 8-bit luminance, RGB or RGBA, and rescales it to power-of-two sides
// (64..4096, at most the engine's textureSizeCap when that is positive) as it decodes.
// False, with an empty image, when there is no such file, or when the file cannot be read
// or decoded or declares too large a size (a side larger than the GL's largest texture or
// 16384, more than 8192 x 8192 pixels): then refusal, when given, says which file and why.
bool readImage(const Engine &engine, const std::string &name, Image &image, ImageRefusal *refusal = nullptr);

// The power-of-two sides the texture table holds: each side down to the largest of
// 64..4096 not above it (up to 64 below that), then down to cap when cap > 0. True when
// they differ from width x height, which they then replace.
bool fitSize(int &width, int &height, int cap);

// The image resampled to width x height with the bicubic filter of Mitchell and Netravali
// (B = C = 1/3), one axis after the other, each pass rounded to bytes.
void rescaleImage(const Image &source, int width, int height, Image &target);

// Reverses the pixel order within every row (channel order kept).
void mirrorRows(Image &image);
// Reverses the order of the rows.
void flipRows(Image &image);
// Replaces every byte by 255 minus itself.
void invertBytes(Image &image);

// The next mipmap level of a tightly packed image, as GLU's mipmap builder makes it: each
// side halved (not below 1), each output the rounded mean of the 2 x 2 inputs it covers,
// or along a side of 1 the truncated mean of 2.
void halveImage(const uint8_t *pixels, int width, int height, int channels, std::vector<uint8_t> &half);

}  // namespace tessary
