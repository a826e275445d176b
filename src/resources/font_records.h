// Records of the bitmap font's glyph file, as stored in it (little-endian).
#pragma once

#include <cstdint>

namespace tessary {

struct Glyph {
    uint16_t id;                // character code
    uint16_t x, y;              // top-left corner in the font image, pixels from its top-left
    uint16_t width, height;     // glyph size in pixels
    int16_t xoffset, yoffset;   // quad offset from the pen position
    int16_t xadvance;           // pen advance after the glyph
    uint8_t page, channel;      // not used
};

struct KerningPair {
    uint16_t first, second;  // character codes
    int16_t amount;          // added to the pen position between them
};

}  // namespace tessary
