// Padding a painted light map outward, and its PNG file in memory.
#include "bake/light_map_paint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace tessary;

namespace {

// A width x 1 strip of RGB texels, painted where `painted` has a letter, in grey levels.
struct Strip {
    Image image;
    std::vector<uint8_t> coverage;
};

// `painted` needs at least one character for each grey. Unpainted texels keep the grey given for
// them, so a test can tell whether that grey leaks into a result.
Strip strip(const std::vector<uint8_t> &greys, const char *painted) {
    Strip s{{{}, int32_t(greys.size()), 1, 3}, {}};
    for (size_t i = 0; i < greys.size(); ++i) {
        s.image.pixels.insert(s.image.pixels.end(), {greys[i], greys[i], greys[i]});
        // Coverage has one byte a texel, while the image has three.
        s.coverage.push_back(painted[i] == 'p' ? 255 : 0);
    }
    return s;
}

// One channel is enough here because strip() writes the same grey to all three.
std::vector<uint8_t> reds(const Image &image) {
    std::vector<uint8_t> r;
    for (size_t i = 0; i < image.pixels.size(); i += 3) r.push_back(image.pixels[i]);
    return r;
}

}  // namespace

// A pass fills only texels that touch one painted before the pass began; otherwise a single
// left-to-right sweep would carry the 100 to the end of the strip. Texels filled by one pass count
// as painted in the next, which is how two passes reach two texels out.
TEST(LightMapPadding, PaintedTexelsSpreadOneTexelAPassIntoTheUnpaintedOnes) {
    struct Case {
        const char *what;
        std::vector<uint8_t> greys;
        const char *painted;
        int passes;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"one pass", {9, 9, 100, 9, 9, 9}, "..p...", 1, {9, 100, 100, 100, 9, 9}},
        {"two passes", {9, 9, 100, 9, 9, 9}, "..p...", 2, {100, 100, 100, 100, 100, 9}},
        {"between two colours, their mean", {100, 9, 50}, "p.p", 1, {100, 75, 50}},
        {"painted texels keep their colour", {100, 50, 9}, "pp.", 3, {100, 50, 50}},
        {"nothing painted, nothing changes", {9, 8, 7}, "...", 2, {9, 8, 7}},
    };
    for (Case &c : cases) {
        Strip s = strip(c.greys, c.painted);
        padLightMap(s.image, s.coverage, c.passes);
        EXPECT_EQ(reds(s.image), c.expected) << c.what;
    }
}

TEST(LightMapPadding, AnUnpaintedTexelTakesTheMeanOfItsEightPaintedNeighbours) {
    // 3 x 3: the centre is unpainted; its neighbours 0, 10, 20, ... 70 are painted.
    Image image{{}, 3, 3, 3};
    std::vector<uint8_t> coverage(9, 255);
    for (uint8_t i = 0, n = 0; i < 9; ++i) {
        // The centre gets 255 and does not advance n, so the neighbours run from 0 to 70 without a
        // gap. Were the centre's own value counted, the mean would be (280 + 255) / 9 = 59, not
        // 35.
        const uint8_t grey = i == 4 ? 255 : uint8_t(10 * n++);
        image.pixels.insert(image.pixels.end(), {grey, grey, grey});
    }
    coverage[4] = 0;
    padLightMap(image, coverage, 1);
    EXPECT_EQ(image.pixels[4 * 3], 35) << "(0 + 10 + ... + 70) / 8";
}

TEST(LightMapFile, ALightMapComesBackFromItsFile) {
    // Unequal sides and 24 different byte values (0 to 230) would expose swapped dimensions or
    // reordered channels.
    Image image{{}, 4, 2, 3};
    for (uint8_t i = 0; i < 24; ++i) image.pixels.push_back(uint8_t(i * 10));
    const std::vector<uint8_t> file = encodeLightMap(image);
    ASSERT_FALSE(file.empty());
    Image back;
    ASSERT_TRUE(decodeLightMap(file, back));
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_FALSE(decodeLightMap({1, 2, 3}, back)) << "not a PNG file";

    // Written out with the best compression: the same pixels.
    char *data = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&data, &length);
    ASSERT_TRUE(writeLightMap(stream, file));
    // The stream must be closed before data and length are read, since open_memstream only brings
    // them up to date on a flush or close. The buffer then belongs to the caller, hence the free
    // below.
    std::fclose(stream);
    Image saved;
    EXPECT_TRUE(decodeLightMap(std::vector<uint8_t>(data, data + length), saved));
    std::free(data);
    EXPECT_EQ(saved.pixels, image.pixels);
}
