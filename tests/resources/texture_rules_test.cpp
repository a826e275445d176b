// The texture manager's size and filter-mode rules, without GL.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "resources/texture.h"

using namespace tessary;

// Checks the rules for texture sizes, filter modes and the name table on plain numbers and on an
// Engine that is never started. The size and filter tests walk through rows of inputs and expected
// results, while the last test fills table entries by hand.
TEST(TextureSizes, FloorToAPowerOfTwoFrom64To4096) {
    const std::pair<int, int> cases[] = {{-5, 64}, {0, 64}, {63, 64}, {64, 64},     {100, 64},     {127, 64},
                                         {128, 128}, {300, 256}, {800, 512}, {4095, 2048}, {4096, 4096}, {100000, 4096}};
    for (auto [n, expected] : cases) EXPECT_EQ(floorTextureSize(n), expected) << n;
}

TEST(TextureSizes, FitRaisesThenLowersToTheDriverMaximum) {
    struct Case {
        int size, maxTextureSize;
        bool fits;
        int result;
    };
    // 65 goes up to 128 and still fits. 1500 goes up to 2048, is then cut to 1024, and the answer
    // is false although the size is usable.
    const Case cases[] = {
        {1, 16384, true, 64},     {64, 16384, true, 64},    {65, 16384, true, 128},
        {801, 16384, true, 1024}, {4096, 16384, true, 4096}, {4097, 16384, false, 4097},  // unchanged above 4096
        {1500, 1024, false, 1024},  // lowered to the driver's maximum
        {1024, 1024, true, 1024},
    };
    for (const Case &c : cases) {
        // fitTextureSize changes its argument in place, so each row works on a copy.
        int32_t size = c.size;
        EXPECT_EQ(fitTextureSize(size, c.maxTextureSize), c.fits) << c.size;
        EXPECT_EQ(size, c.result) << c.size;
    }
}

TEST(TextureFilter, ModeSetsTheFlags) {
    struct Case {
        int mode, storedMode;
        bool anisotropic, trilinear;
    };
    const Case cases[] = {
        {0, 0, false, false}, {1, 1, false, false}, {2, 2, false, false}, {3, 3, true, false}, {4, 4, true, false},
        {5, 5, false, true},  {6, 6, true, true},   {7, 2, false, false}, {-1, 2, false, false},
    };
    // One engine serves all the rows, so each call must also clear old flags: mode 7 comes right
    // after 6, which set both.
    Engine e;
    for (const Case &c : cases) {
        setTextureFilter(e, c.mode);
        EXPECT_EQ(e.textureFilter, c.storedMode) << c.mode;
        EXPECT_EQ(e.anisotropic, c.anisotropic) << c.mode;
        EXPECT_EQ(e.trilinear, c.trilinear) << c.mode;
    }
}

TEST(TextureTable, SwapNamesOnlyBetweenLoadedEntries) {
    Engine e;
    std::snprintf(e.textures[3].name, sizeof e.textures[3].name, "stone");
    e.textures[3].channels = 3;
    e.textures[3].loaded = true;
    std::snprintf(e.textures[7].name, sizeof e.textures[7].name, "glass");
    e.textures[7].channels = 4;
    // Just a number to compare; it never reaches GL.
    e.textures[7].glName = 70;
    e.textures[7].width = 128;

    swapTextureNames(e, 3, 7);  // 7 is not loaded
    EXPECT_STREQ(e.textures[3].name, "stone");
    swapTextureNames(e, 3, 255);  // outside the table
    EXPECT_STREQ(e.textures[3].name, "stone");

    // Both entries are now loaded, so the same call that did nothing above must swap.
    e.textures[7].loaded = true;
    swapTextureNames(e, 3, 7);
    EXPECT_STREQ(e.textures[3].name, "glass");
    EXPECT_EQ(e.textures[3].channels, 4);
    EXPECT_STREQ(e.textures[7].name, "stone");
    EXPECT_EQ(e.textures[7].channels, 3);
    EXPECT_EQ(e.textures[7].glName, 70u) << "GL textures and sizes stay in place";
    EXPECT_EQ(e.textures[7].width, 128);
    EXPECT_EQ(findTexture(e, "stone"), 7);
    // The lookup answers -1 for an unknown name, not the 0 that a failed load gives.
    EXPECT_EQ(findTexture(e, "STONE"), -1) << "names match exactly";
}
