// One entry of the engine's texture table.
#pragma once

#include <cstdint>

namespace tessary {

struct TextureEntry {
    uint32_t glName = 0;   // GL texture name, 0 when none
    char name[255] = {};   // name it was loaded under, without folder and extension
    uint8_t channels = 0;  // bytes per pixel: 1 luminance, 3 RGB, 4 RGBA
    bool loaded = false;   // entry in use
    int16_t height = 0;    // pixels
    int16_t width = 0;     // pixels
};

constexpr int textureTableSize = 255;

}  // namespace tessary
