// Fuzzes the bitmap font's glyph file reader with arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<tessary::Glyph> glyphs;
    std::vector<tessary::KerningPair> kerning;
    tessary::readFontFile(data, size, glyphs, kerning);
    return 0;
}
