// make_font: renders the engine's bitmap font from a TrueType font through FreeType.
// Writes the image FONT.png (8-bit grey, square, power-of-two side, glyph coverage as the
// grey level) and the glyph file FONT.fnt (a 4-byte header, then block 4 with one 18-byte
// record per character and block 5 with one 6-byte record per kerning pair, little-endian)
// into the output folder. Characters 32..126: the engine never draws codes above 127.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

// Runs as one pass that shares a single glyph list. Each character is rendered into its own copied
// bitmap, packGlyphs then fills in the atlas positions in place, and only after that can the image
// and the glyph file be written, since both read those positions. Kerning is read from the same
// open face, so the face has to stay open until the pairs are collected. Usage errors exit with 2,
// while font and output failures exit with 1.
constexpr int firstCode = 32, lastCode = 126;
constexpr int padding = 2;  // empty pixels around every glyph, so filtering never bleeds

struct Options {
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    int pixelSize = 32;
    std::string outFolder = ".";
};

// One character's bitmap and metrics in whole pixels. The id is the character code, not the font's
// glyph index, and x and y stay 0 until packGlyphs succeeds.
struct RenderedGlyph {
    uint16_t id;
    int width, height;            // bitmap size
    int xoffset, yoffset;         // from the pen position and the line top
    int xadvance;
    std::vector<uint8_t> coverage;  // width x height, top row first
    int x = 0, y = 0;             // place in the atlas, from its top-left
};

struct Kerning {
    uint16_t first, second;
    int16_t amount;
};

bool parseOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option given last without its value fails every branch below and lands in the final
        // else, so argv is not read past its end.
        const bool hasValue = i + 1 < argc;
        if (argument == "--font" && hasValue) options.font = argv[++i];
        else if (argument == "--size" && hasValue) options.pixelSize = std::atoi(argv[++i]);
        else if (argument == "--out" && hasValue) options.outFolder = argv[++i];
        else return false;
    }
    // atoi yields 0 for text that is not a number, so "--size abc" is rejected here too.
    return options.pixelSize > 0;
}

bool renderGlyphs(FT_Face face, std::vector<RenderedGlyph> &glyphs) {
    // FreeType metrics are in 1/64 pixel. The ascender is the distance from line top to baseline,
    // so with a base of 30 a bitmap reaching 23 above the baseline gets yoffset 7.
    const int base = static_cast<int>(face->size->metrics.ascender >> 6);
    for (int code = firstCode; code <= lastCode; ++code) {
        // Each load overwrites the face's single glyph slot, so everything needed is copied out
        // before the next character.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER)) return false;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap &bitmap = slot->bitmap;
        // Adding 32 before the shift rounds the advance to the nearest pixel: 680/64 is 10.6, and
        // (680 + 32) >> 6 gives 11.
        RenderedGlyph glyph{static_cast<uint16_t>(code),
                            static_cast<int>(bitmap.width),
                            static_cast<int>(bitmap.rows),
                            slot->bitmap_left,
                            base - slot->bitmap_top,
                            static_cast<int>((slot->advance.x + 32) >> 6),
                            {}};
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        // Copied row by row because the pitch, the byte distance between FreeType's rows, may
        // exceed the width.
        for (int row = 0; row < glyph.height; ++row)
            std::memcpy(glyph.coverage.data() + row * glyph.width, bitmap.buffer + row * bitmap.pitch, glyph.width);
        glyphs.push_back(std::move(glyph));
    }
    return true;
}

// Places the glyphs in rows on a square of the given side; false when they do not fit.
bool packGlyphs(std::vector<RenderedGlyph> &glyphs, int side) {
    int x = padding, y = padding, rowHeight = 0;
    for (RenderedGlyph &glyph : glyphs) {
        if (x + glyph.width + padding > side) {
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        // Starting a new row cannot help a glyph wider than the whole square, so width is tested
        // separately: at side 64 the limit is 60. Positions already set are simply overwritten by
        // the next attempt.
        if (glyph.width + 2 * padding > side || y + glyph.height + padding > side) return false;
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + padding;
        if (glyph.height > rowHeight) rowHeight = glyph.height;
    }
    return true;
}

std::vector<Kerning> kerningPairs(FT_Face face) {
    std::vector<Kerning> pairs;
    if (!FT_HAS_KERNING(face)) return pairs;
    for (int first = firstCode; first <= lastCode; ++first) {
        for (int second = firstCode; second <= lastCode; ++second) {
            FT_Vector delta{};
            // Kerning is looked up by glyph index, hence the conversion from character codes. The
            // result is in 1/64 pixel, so -64 becomes an amount of -1.
            FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_DEFAULT,
                           &delta);
            const long amount = std::lround(delta.x / 64.0);
            if (amount != 0)
                pairs.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(second), static_cast<int16_t>(amount)});
        }
    }
    return pairs;
}

// The atlas as a grey image, rows bottom first as the engine holds them.
bool writeImage(const std::vector<RenderedGlyph> &glyphs, int side, const std::string &path) {
    // Pixels outside the glyphs stay 0, no coverage. The row index is mirrored: at side 64, a
    // glyph's top row at y = 2 goes to memory row 61.
    tessary::Image image{std::vector<uint8_t>(size_t(side) * side, 0), side, side, 1};
    for (const RenderedGlyph &glyph : glyphs)
        for (int row = 0; row < glyph.height; ++row)
            std::memcpy(image.pixels.data() + size_t(side - 1 - (glyph.y + row)) * side + glyph.x,
                        glyph.coverage.data() + row * glyph.width, glyph.width);
    return tools::savePng(path, image);
}

// Low byte first. Negative offsets and kerning come out as two's complement: -3 is written as FD
// FF.
void put16(std::vector<uint8_t> &out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<uint8_t> &out, int32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

bool writeGlyphFile(const std::vector<RenderedGlyph> &glyphs, const std::vector<Kerning> &pairs,
                    const std::string &path) {
    std::vector<uint8_t> out = {'B', 'M', 'F', 2};
    out.push_back(4);
    // The block length counts its own 4 bytes but not the type byte before it: 95 glyphs give 4 +
    // 18 * 95 = 1714.
    put32(out, static_cast<int32_t>(4 + 18 * glyphs.size()));
    for (const RenderedGlyph &glyph : glyphs) {
        for (int value : {int(glyph.id), glyph.x, glyph.y, glyph.width, glyph.height, glyph.xoffset, glyph.yoffset,
                          glyph.xadvance})
            put16(out, value);
        out.push_back(0);  // page
        out.push_back(0);  // channel
    }
    out.push_back(5);
    // Without kerning pairs the block is still written, with length 4.
    put32(out, static_cast<int32_t>(4 + 6 * pairs.size()));
    for (const Kerning &pair : pairs) {
        put16(out, pair.first);
        put16(out, pair.second);
        put16(out, pair.amount);
    }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered data may only fail to reach the disk then.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: make_font [--font FILE.ttf] [--size PIXELS] [--out FOLDER]\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, options.font.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, options.pixelSize)) {
        std::fprintf(stderr, "make_font: cannot open %s at %d pixels\n", options.font.c_str(), options.pixelSize);
        return 1;
    }
    std::vector<RenderedGlyph> glyphs;
    if (!renderGlyphs(face, glyphs)) {
        std::fprintf(stderr, "make_font: cannot render the glyphs of %s\n", options.font.c_str());
        return 1;
    }
    // Every attempt packs from the start again, and doubling from 64 keeps the side a power of
    // two.
    int side = 64;
    while (!packGlyphs(glyphs, side)) side *= 2;
    const std::vector<Kerning> pairs = kerningPairs(face);
    const std::string folder = options.outFolder + "/";
    const bool ok = writeImage(glyphs, side, folder + "FONT.png") && writeGlyphFile(glyphs, pairs, folder + "FONT.fnt");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) {
        std::fprintf(stderr, "make_font: cannot write FONT.png and FONT.fnt into %s\n", options.outFolder.c_str());
        return 1;
    }
    std::printf("FONT.png %d x %d, %zu glyphs, %zu kerning pairs\n", side, side, glyphs.size(), pairs.size());
    return 0;
}
