// The bitmap font's glyph file: a 4-byte header, then blocks of a type byte, a 32-bit size
// (counting its own 4 bytes) and content. Block 4 holds 18-byte glyph records, block 5
// 6-byte kerning records; types 1..3 are skipped; any other type has no content.
// Any thread; never calls GL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/font_records.h"

namespace tessary {

// Reads the tables from a whole file held in memory. Never reads past the end: a block cut
// short keeps the records that are whole. True when the file ended cleanly after its last
// block; false for a short header, a cut block or a block size below 4 (reading stops there).
bool readFontFile(const uint8_t *data, size_t size, std::vector<Glyph> &glyphs, std::vector<KerningPair> &kerning);

}  // namespace tessary
