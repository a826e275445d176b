// The glyph file reader: tables, block types, truncation and corrupt sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/font_file.h"

using namespace tessary;

namespace {

// Builds glyph files byte by byte, little-endian.
struct FontBytes {
    // Every built file starts with these four header bytes, so the first block's type is at offset
    // 4.
    std::vector<uint8_t> bytes{'B', 'M', 'F', 2};

    FontBytes &u8(int v) {
        // The cast keeps the low 8 bits; u16 and i32 mask first, so a negative value goes out in
        // two's complement, low byte first: -2 through u16 becomes FE FF.
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    FontBytes &u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    FontBytes &i32(int32_t v) { return u16(v & 0xFFFF).u16((v >> 16) & 0xFFFF); }
    // The size is written as given, right or wrong, so that tests can lie about it. A correct size
    // counts its own four bytes but not the type byte, hence the 4 + content in the callers.
    FontBytes &block(int type, int32_t size) { return u8(type).i32(size); }
    // One record is eight 16-bit values and two single bytes, 18 bytes, which is the factor in the
    // block sizes below.
    FontBytes &glyph(int id, int x, int y, int w, int h, int xoffset, int yoffset, int xadvance) {
        return u16(id).u16(x).u16(y).u16(w).u16(h).u16(xoffset).u16(yoffset).u16(xadvance).u8(0).u8(0);
    }
    // One record is three 16-bit values, 6 bytes.
    FontBytes &pair(int first, int second, int amount) { return u16(first).u16(second).u16(amount); }
    FontBytes &filler(int n) {
        bytes.insert(bytes.end(), n, 0xEE);
        return *this;
    }
};

struct Tables {
    bool clean;
    std::vector<Glyph> glyphs;
    std::vector<KerningPair> kerning;
};

Tables read(const std::vector<uint8_t> &bytes) {
    Tables t;
    t.clean = readFontFile(bytes.data(), bytes.size(), t.glyphs, t.kerning);
    return t;
}

}  // namespace

TEST(FontFile, ReadsGlyphAndKerningTablesAndSkipsInfoBlocks) {
    // The calls chain on a temporary; the copy into file keeps the bytes once that temporary is
    // gone.
    const FontBytes file = FontBytes()
                               .block(1, 4 + 3)
                               .filler(3)
                               .block(2, 4 + 15)
                               .filler(15)
                               .block(3, 4 + 9)
                               .filler(9)
                               .block(4, 4 + 2 * 18)
                               .glyph('A', 10, 20, 30, 40, -2, 5, 28)
                               .glyph(0xFFFF, 1, 2, 3, 4, 5, -6, -7)
                               .block(5, 4 + 6)
                               .pair('A', 'V', -3);
    const Tables t = read(file.bytes);
    EXPECT_TRUE(t.clean);
    ASSERT_EQ(t.glyphs.size(), 2u);
    const Glyph &a = t.glyphs[0];
    EXPECT_EQ(a.id, 'A');
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.height, 40);
    EXPECT_EQ(a.xoffset, -2);
    EXPECT_EQ(a.yoffset, 5);
    EXPECT_EQ(a.xadvance, 28);
    // The id is read as unsigned while the offsets and the advance are signed: FF FF here stays
    // 65535 and does not become -1.
    EXPECT_EQ(t.glyphs[1].id, 0xFFFF);
    EXPECT_EQ(t.glyphs[1].yoffset, -6);
    EXPECT_EQ(t.glyphs[1].xadvance, -7);
    ASSERT_EQ(t.kerning.size(), 1u);
    EXPECT_EQ(t.kerning[0].first, 'A');
    EXPECT_EQ(t.kerning[0].second, 'V');
    EXPECT_EQ(t.kerning[0].amount, -3);
}

TEST(FontFile, UnknownBlockTypesHaveNoContent) {
    // After type 9 and its size, the next byte is read as the next block's type.
    const FontBytes file = FontBytes().block(9, 1000).block(4, 4 + 18).glyph('x', 1, 1, 1, 1, 0, 0, 5);
    const Tables t = read(file.bytes);
    // The size of 1000 must not be used to skip: that would run past the end and lose the glyph
    // block behind it.
    EXPECT_TRUE(t.clean);
    ASSERT_EQ(t.glyphs.size(), 1u);
    EXPECT_EQ(t.glyphs[0].id, 'x');
}

TEST(FontFile, CutOrOversizedBlocksKeepTheWholeRecords) {
    const FontBytes twoGlyphs = FontBytes().block(4, 4 + 2 * 18).glyph('a', 0, 0, 1, 1, 0, 0, 1).glyph('b', 0, 0, 1, 1, 0, 0, 1);
    const size_t whole = twoGlyphs.bytes.size();
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        size_t glyphs, pairs;
    };
    // The whole file is 4 + 5 + 36 = 45 bytes. Cut to 40, it holds the first glyph and 13 of the
    // second's 18 bytes.
    std::vector<uint8_t> cutInSecond(twoGlyphs.bytes.begin(), twoGlyphs.bytes.begin() + whole - 5);
    // Seven bytes: the header, the block type and two of the four size bytes.
    std::vector<uint8_t> cutInSize(twoGlyphs.bytes.begin(), twoGlyphs.bytes.begin() + 4 + 3);
    // Records that are complete in the file count even when the block size is wrong, as with the
    // two pairs under the huge size. A size of 0 ends the reading, so the valid glyph block after
    // it gives nothing.
    const Case cases[] = {
        {"ends inside the second glyph", cutInSecond, 1, 0},
        {"ends inside the block size", cutInSize, 0, 0},
        {"header only", {'B', 'M', 'F', 2}, 0, 0},
        {"short header", {'B', 'M'}, 0, 0},
        {"empty", {}, 0, 0},
        {"count beyond the file", FontBytes().block(4, 4 + 1000 * 18).glyph('a', 0, 0, 1, 1, 0, 0, 1).bytes, 1, 0},
        {"huge size", FontBytes().block(5, 0x7FFFFFFF).pair('a', 'b', 1).pair('b', 'c', 2).u8(1).bytes, 0, 2},
        {"skipped block beyond the file", FontBytes().block(4, 4 + 18).glyph('a', 0, 0, 1, 1, 0, 0, 1).block(2, 500).filler(3).bytes, 1, 0},
        {"negative size", FontBytes().block(4, 4 + 18).glyph('a', 0, 0, 1, 1, 0, 0, 1).block(1, -20).bytes, 1, 0},
        {"size below its own bytes", FontBytes().block(2, 0).block(4, 4 + 18).glyph('a', 0, 0, 1, 1, 0, 0, 1).bytes, 0, 0},
    };
    for (const Case &c : cases) {
        const Tables t = read(c.bytes);
        // Only the header-only case is exactly 4 bytes long, and it is the only one that ends
        // where a block may end, so it alone reads as clean.
        EXPECT_EQ(t.clean, c.bytes.size() == 4) << c.what;
        EXPECT_EQ(t.glyphs.size(), c.glyphs) << c.what;
        EXPECT_EQ(t.kerning.size(), c.pairs) << c.what;
    }
}
