// The glyph file reader. Any thread; no GL.
#include "resources/font_file.h"

namespace tessary {

namespace {

constexpr size_t headerSize = 4;
constexpr size_t glyphRecordSize = 18;
constexpr size_t kerningRecordSize = 6;

uint16_t readU16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t readI16(const uint8_t *p) { return static_cast<int16_t>(readU16(p)); }
int32_t readI32(const uint8_t *p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

Glyph parseGlyph(const uint8_t *p) {
    return Glyph{readU16(p),      readU16(p + 2),  readU16(p + 4),  readU16(p + 6), readU16(p + 8),
                 readI16(p + 10), readI16(p + 12), readI16(p + 14), p[16],          p[17]};
}

KerningPair parseKerning(const uint8_t *p) { return KerningPair{readU16(p), readU16(p + 2), readI16(p + 4)}; }

// Reads the whole records of a table block at pos: as many as the block announces and the
// file still holds. Advances pos past them; false when the file ended first.
template <typename Record>
bool readTable(const uint8_t *data, size_t size, size_t &pos, size_t contentSize, size_t recordSize,
               Record (*parse)(const uint8_t *), std::vector<Record> &table) {
    const size_t announced = contentSize / recordSize;
    const size_t available = (size - pos) / recordSize;
    const size_t count = announced < available ? announced : available;
    table.clear();
    table.reserve(count);
    for (size_t i = 0; i < count; ++i, pos += recordSize) table.push_back(parse(data + pos));
    return count == announced;
}

}  // namespace

bool readFontFile(const uint8_t *data, size_t size, std::vector<Glyph> &glyphs, std::vector<KerningPair> &kerning) {
    glyphs.clear();
    kerning.clear();
    if (size < headerSize) return false;
    size_t pos = headerSize;
    while (pos < size) {
        const uint8_t type = data[pos++];
        if (size - pos < 4) return false;
        const int32_t blockSize = readI32(data + pos);
        pos += 4;
        // A size below its own 4 bytes would move backwards through the file.
        if (blockSize < 4) return false;
        const size_t contentSize = static_cast<size_t>(blockSize) - 4;
        switch (type) {
        case 1:
        case 2:
        case 3:
            if (contentSize > size - pos) return false;
            pos += contentSize;
            break;
        case 4:
            if (!readTable(data, size, pos, contentSize, glyphRecordSize, parseGlyph, glyphs)) return false;
            break;
        case 5:
            if (!readTable(data, size, pos, contentSize, kerningRecordSize, parseKerning, kerning)) return false;
            break;
        default:
            // Unknown blocks carry no content: the next type byte follows the size.
            break;
        }
    }
    return true;
}

}  // namespace tessary
