// Text layout: pen positions with advances and kerning, and the sums a hostile font file
// can ask for. No display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/font.h"

using namespace tessary;

namespace {

Glyph glyph(uint16_t id, int16_t advance) { return Glyph{id, 0, 0, 8, 8, 0, 0, advance, 0, 0}; }

std::vector<int64_t> pens(const std::vector<Glyph> &glyphs, const std::vector<KerningPair> &kerning,
                          const char *text, int64_t &end) {
    std::vector<int64_t> seen;
    end = layoutText(glyphs, kerning, text, [&](const Glyph &, int64_t pen) { seen.push_back(pen); });
    return seen;
}

}  // namespace

TEST(TextLayout, AdvancesAndKerningBetweenAdjacentCharacters) {
    const std::vector<Glyph> glyphs = {glyph('A', 10), glyph('V', 12), glyph('\xE9', 9)};
    const std::vector<KerningPair> kerning = {{'A', 'V', -3}};
    int64_t end = 0;
    EXPECT_EQ(pens(glyphs, kerning, "AVA", end), (std::vector<int64_t>{0, 7, 19}));
    EXPECT_EQ(end, 29);
    // A character above 127 matches no glyph, even one whose id holds its unsigned code.
    EXPECT_EQ(pens(glyphs, kerning, "\xE9" "A", end), (std::vector<int64_t>{0}));
    EXPECT_EQ(end, 10);
}

TEST(TextLayout, HostileAdvancesSumWithoutOverflow) {
    // Many records for one character, each with the largest advance and kerning: the sum
    // along a long string passes the range of a 32-bit int several times over.
    const std::vector<Glyph> glyphs(64, glyph('A', 32767));
    const std::vector<KerningPair> kerning = {{'A', 'A', 32767}};
    const std::string text(4000, 'A');
    int64_t end = 0;
    const std::vector<int64_t> seen = pens(glyphs, kerning, text.c_str(), end);
    ASSERT_EQ(seen.size(), 64u * 4000);
    EXPECT_EQ(end, int64_t{32767} * 2 * 64 * 4000 - int64_t{32767} * 64);
    EXPECT_EQ(seen.back(), end - 32767);
}
