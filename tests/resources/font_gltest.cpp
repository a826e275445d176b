// The bitmap font on a real context: loading, text on screen, kerning, codes above 127.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/gl.h"
#include "gl_fixture.h"
#include "resources/font.h"
#include "resources/test_images.h"
#include "resources/texture.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Pixels of the window's back buffer, with y counted from the top as the 2D overlay does.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool lit(int x, int y) const {
        // OpenGL returns the bottom row first, so y is turned over: in a frame 800 high, y 0 is
        // row 799. Any channel above zero counts as lit, which includes faint, smoothed glyph
        // edges.
        const uint8_t *p = &rgb[(size_t(height - 1 - y) * width + x) * 3];
        return p[0] + p[1] + p[2] > 0;
    }
};

// Lit pixels' bounds, top-left inclusive, bottom-right exclusive; empty when none is lit.
struct Bounds {
    // The start values lie beyond any window, so the first lit pixel replaces all four. A lit
    // pixel gives right at least 1, so a negative right means none was found.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

class FontTest : public EngineTest {
protected:
    // Copies the font only. Each test calls startEngine itself, and the engine loads the font
    // while starting, so the files must be there first.
    void SetUp() override { copyBundledFont(data.path()); }

    // A black back buffer under the 2D overlay's projection (y grows downwards).
    void begin2D() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The projection below turns y over, which reverses the winding of quads, and depth values
        // of earlier drawing may remain; with both tests off neither can hide text.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, with (0, 0) at the top left corner, so glyph offsets and kerning
        // amounts at scale 1 can be compared with pixel positions directly.
        glOrtho(0, e->windowWidth, e->windowHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    Frame readBack() const {
        Frame frame{e->windowWidth, e->windowHeight, {}};
        frame.rgb.resize(size_t(frame.width) * frame.height * 3);
        // Rows are packed without padding to fit the buffer. With the default alignment of 4, a
        // width of 1001 would take 3004 bytes a row instead of 3003 and write past the end. The
        // default is put back afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return frame;
    }

    static Bounds litBounds(const Frame &frame) {
        Bounds b;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.lit(x, y)) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    // The right and bottom bounds are exclusive, hence the + 1: a single lit pixel
                    // at x 5 gives left 5 and right 6.
                    b.right = std::max(b.right, x + 1);
                    b.bottom = std::max(b.bottom, y + 1);
                }
        return b;
    }

    // The box the glyph quads of text cover when drawn at (x, y) with scale 1.
    Bounds textBox(const char *text, int x, int y) const {
        Bounds b;
        int pen = x;
        for (const char *c = text; *c; ++c) {
            for (const Glyph &g : e->glyphs) {
                // A character without a glyph neither widens the box nor moves the pen. Kerning is
                // left out of the sum, so the box is that of the plain advances.
                if (g.id != *c) continue;
                b.left = std::min(b.left, pen + g.xoffset);
                b.right = std::max(b.right, pen + g.xoffset + g.width);
                b.top = std::min(b.top, y + g.yoffset);
                b.bottom = std::max(b.bottom, y + g.yoffset + g.height);
                pen += g.xadvance;
            }
        }
        return b;
    }

    // The amount of the first matching pair, or 0 when the table has none, so a caller that needs
    // real kerning must check for 0.
    int kerningAmount(char first, char second) const {
        for (const KerningPair &pair : e->kerning)
            if (pair.first == first && pair.second == second) return pair.amount;
        return 0;
    }
};

}  // namespace

TEST_F(FontTest, LoadsTheBundledFontAndReloadsIt) {
    startEngine();
    EXPECT_EQ(e->fontTexture, 1) << "the first texture, in entry 1: entry 0 means no texture";
    EXPECT_STREQ(e->textures[1].name, "FONT");
    EXPECT_EQ(e->textures[1].width, e->textures[1].height) << "a square image";
    EXPECT_EQ(e->glyphs.size(), size_t(126 - 32 + 1)) << "characters 32..126";
    EXPECT_FALSE(e->kerning.empty());

    ASSERT_TRUE(writeSolidImage(data.path() + "other.png", 64, 64, 24, {1, 2, 3, 255}));
    // Takes entry 2, so that the reload has an occupied neighbour and must return to entry 1.
    ASSERT_EQ(loadTexture(*e, "other", GL_REPEAT), 2);
    // Kept before the reload, which overwrites the entry.
    const GLuint oldFont = e->textures[1].glName;
    loadFont(*e);
    EXPECT_FALSE(glIsTexture(oldFont)) << "the previous font texture is freed";
    EXPECT_EQ(e->fontTexture, 1) << "and its entry taken again";
    EXPECT_EQ(e->glyphs.size(), size_t(95));
    EXPECT_TRUE(e->running) << "running is restored";
}

TEST_F(FontTest, AMissingFontLeavesNoTablesAndOtherTexturesAlone) {
    startEngine();
    // The engine has already loaded the font; removing its files now makes the reload fail with a
    // font texture still in place.
    std::filesystem::remove(data.path() + "FONT.png");
    std::filesystem::remove(data.path() + "FONT.fnt");
    loadFont(*e);
    EXPECT_EQ(e->fontTexture, 0);
    EXPECT_FALSE(e->textures[1].loaded);
    EXPECT_TRUE(e->glyphs.empty());
    EXPECT_TRUE(e->kerning.empty());

    // The font's entry now goes to an ordinary texture; a later "loadfont" must not free it.
    ASSERT_TRUE(writeSolidImage(data.path() + "wall.png", 64, 64, 24, {1, 2, 3, 255}));
    // Entry 1 was the font's. If the failed load had left fontTexture at 1, the next loadFont
    // would free this texture.
    ASSERT_EQ(loadTexture(*e, "wall", GL_REPEAT), 1);
    copyBundledFont(data.path());
    loadFont(*e);
    EXPECT_STREQ(e->textures[1].name, "wall");
    EXPECT_EQ(e->fontTexture, 2);
    EXPECT_EQ(e->glyphs.size(), size_t(95));

    begin2D();
    // The font texture is loaded again here, so this leaves the state with a texture but no glyph
    // table, in which drawText must draw nothing.
    e->glyphs.clear();
    drawText(*e, 100, 100, 0, 1, 1, "no glyph table", 1, 1, 1, 1);
    EXPECT_TRUE(litBounds(readBack()).empty());
}

TEST_F(FontTest, TextShowsInsideItsBox) {
    startEngine();
    begin2D();
    // Set to zero because drawText adds to the count: five characters of two triangles each must
    // then give exactly 10.
    e->trianglesDrawn = 0;
    drawText(*e, 100, 200, 0, 1, 1, "Hello", 1, 1, 1, 1);
    EXPECT_EQ(e->trianglesDrawn, 10) << "two per glyph";
    const Frame frame = readBack();
    const Bounds lit = litBounds(frame), box = textBox("Hello", 100, 200);
    ASSERT_FALSE(lit.empty());
    EXPECT_GE(lit.left, box.left);
    EXPECT_LE(lit.right, box.right);
    EXPECT_GE(lit.top, box.top);
    EXPECT_LE(lit.bottom, box.bottom);
    // The glyphs fill their box: the ink reaches within a few pixels of every side.
    EXPECT_LE(lit.left - box.left, 4);
    EXPECT_LE(box.right - lit.right, 4);
    EXPECT_LE(lit.top - box.top, 4);
    EXPECT_LE(box.bottom - lit.bottom, 4);
    // Upright: the cap of the "H" is at the top, its crossbar's gap below the top.
    const Glyph &h = *std::find_if(e->glyphs.begin(), e->glyphs.end(), [](const Glyph &g) { return g.id == 'H'; });
    // Two columns of the H: one pixel inside its left edge, where the stem is, and its middle,
    // which is empty between the stems near the top.
    const int stem = 100 + h.xoffset + 1, gap = 100 + h.xoffset + h.width / 2;
    EXPECT_TRUE(frame.lit(stem, 200 + h.yoffset + 2));
    EXPECT_FALSE(frame.lit(gap, 200 + h.yoffset + 2));
}

TEST_F(FontTest, CodesAbove127DrawNothing) {
    startEngine();
    begin2D();
    e->trianglesDrawn = 0;
    // Two bytes of a UTF-8 "é", then two lone high bytes. Where char is signed they are negative,
    // so using one directly as a table index would reach before the table.
    drawText(*e, 100, 200, 0, 1, 1, "\xC3\xA9\xFF\x80", 1, 1, 1, 1);
    EXPECT_EQ(e->trianglesDrawn, 0);
    EXPECT_TRUE(litBounds(readBack()).empty());
}

TEST_F(FontTest, KerningMovesTheNextCharacter) {
    startEngine();
    const int amount = kerningAmount('A', 'V');
    ASSERT_NE(amount, 0) << "DejaVu Sans kerns A and V";
    begin2D();
    drawText(*e, 100, 200, 0, 1, 1, "AV", 1, 1, 1, 1);
    const Bounds kerned = litBounds(readBack());
    // The same text is drawn again without the pairs, and the difference between the two pictures
    // is the kerning alone. The table is put back afterwards.
    const auto pairs = e->kerning;
    e->kerning.clear();
    begin2D();
    drawText(*e, 100, 200, 0, 1, 1, "AV", 1, 1, 1, 1);
    const Bounds plain = litBounds(readBack());
    e->kerning = pairs;
    EXPECT_EQ(kerned.left, plain.left);
    // Only the V moves, by the pair's amount in pixels since the scale is 1: an amount of -3 would
    // put its right edge 3 pixels further left. The A's left edge stays.
    EXPECT_EQ(kerned.right - plain.right, amount);
}

TEST_F(FontTest, StatisticsShowASecondLineInStereo) {
    startEngine();
    for (bool stereo : {false, true}) {
        e->stereo = stereo;
        begin2D();
        drawStatistics(*e);
        const Frame frame = readBack();
        int firstLine = 0, secondLine = 0;
        // The top 80 rows are split at y 40, and each lit pixel adds one to its half's count.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x) (y < 40 ? firstLine : secondLine) += frame.lit(x, y);
        EXPECT_GT(firstLine, 30) << "stereo " << stereo;
        // Checks both directions: more than 100 lit pixels with stereo on, and no more than 100
        // with it off.
        EXPECT_EQ(secondLine > 100, stereo) << "\"Eye 0.30 Len 0.50\" from y 45";
    }
}
