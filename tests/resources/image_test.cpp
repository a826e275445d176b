// Image reading (sizes, bit depths, channel order, file choice, bad files) and the pixel
// operations before upload. No display.
#include <gtest/gtest.h>

#include <vector>

#include "core/engine.h"
#include "resources/image.h"
#include "resources/test_images.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// A 64 x 64 PNG of grey 200 with alpha 100 (colour type 4, 8 bits), which FreeImage cannot write.
const uint8_t greyAlphaPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x08, 0x04, 0x00, 0x00, 0x00, 0x00, 0x60, 0xb9, 0x55, 0x00, 0x00, 0x00,
    0x3c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xce, 0x41, 0x11, 0x00, 0x00, 0x0c, 0x02, 0x20, 0xc3, 0x2e,
    0xec, 0x62, 0x19, 0xc3, 0x0f, 0x47, 0x01, 0xf2, 0xb7, 0x15, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01, 0x01, 0x81, 0x75, 0xa0, 0xf8, 0x94, 0xc1, 0x0f, 0x06, 0xcb, 0x45, 0x6f, 0x00, 0x00, 0x00,
    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

class ImageReading : public ::testing::Test {
protected:
    void SetUp() override { e.dataFolder = data.path(); }
    std::string path(const std::string &file) const { return data.path() + file; }

    TempFolder data;
    Engine e;
    Image image;
};

// A 64 x 64 bitmap of a special type filled with one sample value per channel.
FIBITMAP *makeTyped(FREE_IMAGE_TYPE type, std::initializer_list<uint16_t> samples) {
    FIBITMAP *bitmap = FreeImage_AllocateT(type, 64, 64);
    for (int y = 0; y < 64; ++y) {
        auto *sample = reinterpret_cast<uint16_t *>(FreeImage_GetScanLine(bitmap, y));
        for (int x = 0; x < 64; ++x)
            for (uint16_t value : samples) *sample++ = value;
    }
    return bitmap;
}

// A 64 x 64 palettised bitmap of bpp bits, every pixel index 1 (colour 10, 20, 30), the
// palette entry optionally transparent through a transparency table.
FIBITMAP *makePalettised(int bpp, bool transparent) {
    FIBITMAP *bitmap = FreeImage_Allocate(64, 64, bpp);
    RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{30, 20, 10, 0};  // blue, green, red
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            BYTE index = 1;
            FreeImage_SetPixelIndex(bitmap, x, y, &index);
        }
    if (transparent) {
        BYTE table[2] = {255, 40};
        FreeImage_SetTransparencyTable(bitmap, table, 2);
    }
    return bitmap;
}

}  // namespace

TEST_F(ImageReading, RescalesToPowerOfTwoSidesWithinTheCap) {
    struct Case {
        int width, height, cap, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {100, 300, 0, 64, 256},    // each side down to a power of two
        {256, 256, 128, 128, 128}, // the cap lowers both
        {256, 256, 0, 256, 256},   // no cap: unchanged
        {20, 5000, 0, 64, 4096},   // up to 64, down to 4096
        {512, 100, 256, 256, 64},  // only the side over the cap is capped
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writeSolidImage(path("sized.png"), c.width, c.height, 24, {1, 2, 3, 255}));
        e.textureSizeCap = c.cap;
        ASSERT_TRUE(readImage(e, "sized", image)) << c.width << "x" << c.height;
        EXPECT_EQ(image.width, c.expectedWidth) << c.width << "x" << c.height << " cap " << c.cap;
        EXPECT_EQ(image.height, c.expectedHeight) << c.width << "x" << c.height << " cap " << c.cap;
        EXPECT_EQ(image.pixels.size(), size_t(3) * image.width * image.height);
    }
}

TEST_F(ImageReading, PixelsArePackedRgbBottomRowFirst) {
    auto colour = [](int x, int y) { return Colour{uint8_t(x), uint8_t(y), 7, uint8_t(x + y)}; };
    ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 32, colour), path("rgba.png")));
    ASSERT_TRUE(readImage(e, "rgba", image));
    ASSERT_EQ(image.channels, 4);
    const uint8_t *pixel = &image.pixels[(5 * 64 + 9) * 4];  // x 9, row 5 from the bottom
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{9, 5, 7, 14}));

    ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 24, colour), path("rgb.png")));
    ASSERT_TRUE(readImage(e, "rgb", image));
    ASSERT_EQ(image.channels, 3);
    pixel = &image.pixels[(63 * 64 + 2) * 3];
    EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{2, 63, 7}));
}

TEST_F(ImageReading, OtherBitDepthsBecomeLuminanceRgbOrRgba) {
    struct Case {
        const char *name;
        FIBITMAP *bitmap;  // null: the file is written by the case itself
        int channels;
        std::vector<int> firstPixel;
    };
    data.write("greyalpha.png", std::string(reinterpret_cast<const char *>(greyAlphaPng), sizeof greyAlphaPng));
    const Case cases[] = {
        {"grey8", makeBitmap(64, 64, 8, [](int, int) { return Colour{200, 0, 0, 0}; }), 1, {200}},
        {"grey16", makeTyped(FIT_UINT16, {0xC8FF}), 1, {200}},
        {"rgb16", makeTyped(FIT_RGB16, {0xFF00, 0x8000, 0x0100}), 3, {255, 128, 1}},
        {"rgba16", makeTyped(FIT_RGBA16, {0xFF00, 0x8000, 0x0100, 0x4000}), 4, {255, 128, 1, 64}},
        {"palette8", makePalettised(8, false), 3, {10, 20, 30}},
        {"palette4", makePalettised(4, false), 3, {10, 20, 30}},
        {"palette8alpha", makePalettised(8, true), 4, {10, 20, 30, 40}},
        {"greyalpha", nullptr, 4, {200, 200, 200, 100}},
    };
    for (const Case &c : cases) {
        if (c.bitmap) ASSERT_TRUE(saveBitmap(c.bitmap, path(std::string(c.name) + ".png"))) << c.name;
        ASSERT_TRUE(readImage(e, c.name, image)) << c.name;
        EXPECT_EQ(image.channels, c.channels) << c.name;
        EXPECT_EQ(image.pixels.size(), size_t(c.channels) * 64 * 64) << c.name;
        const std::vector<int> first(image.pixels.begin(), image.pixels.begin() + image.channels);
        EXPECT_EQ(first, c.firstPixel) << c.name;
    }
}

TEST_F(ImageReading, PrefersPngOverJpgAndLooksUpNamesWithoutCase) {
    ASSERT_TRUE(writeSolidImage(path("Both.png"), 64, 64, 24, {255, 0, 0, 255}));
    ASSERT_TRUE(writeSolidImage(path("Both.jpg"), 64, 64, 24, {0, 0, 255, 255}, FIF_JPEG));
    ASSERT_TRUE(writeSolidImage(path("onlyjpg.jpg"), 64, 64, 24, {0, 0, 255, 255}, FIF_JPEG));
    ASSERT_TRUE(readImage(e, "BOTH", image));
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[2], 0);
    ASSERT_TRUE(readImage(e, "onlyjpg", image));
    EXPECT_LT(image.pixels[0], 10);
    EXPECT_GT(image.pixels[2], 245);
}

TEST_F(ImageReading, BadFilesAndNamesGiveAnEmptyImage) {
    // The data folder one level down in the test's folder, where "../outside" then lies.
    e.dataFolder = path("data/");
    std::filesystem::create_directories(path("data/sub"));
    ASSERT_TRUE(writeSolidImage(path("data/good.png"), 64, 64, 24, {1, 2, 3, 255}));
    ASSERT_TRUE(writeSolidImage(path("outside.png"), 64, 64, 24, {1, 2, 3, 255}));
    ASSERT_TRUE(writeSolidImage(path("data/sub/inner.png"), 64, 64, 24, {1, 2, 3, 255}));
    const std::string good = data.read("data/good.png");
    data.write("data/empty.png", "");
    data.write("data/corrupt.png", "\x89PNG\r\n\x1a\n this is not an image");
    data.write("data/text.png", "plain text, no image signature at all");
    data.write("data/truncated.png", good.substr(0, good.size() / 2));
    ASSERT_TRUE(readImage(e, "good", image)) << "the folder is the engine's data folder";
    for (const char *name : {"missing", "empty", "corrupt", "text", "truncated", "sub/inner", "../outside",
                             "sub\\inner", "..hidden"}) {
        image.width = 5;
        const bool read = readImage(e, name, image);
        EXPECT_FALSE(read) << name;
        if (!read) {
            EXPECT_TRUE(image.pixels.empty()) << name;
            EXPECT_EQ(image.width, 0) << name;
        }
    }
}

TEST(ImageOperations, MirrorFlipAndInvert) {
    // 3 x 2 RGB, bottom row first: pixel values are their index.
    Image image{{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}, 3, 2, 3};
    mirrorRows(image);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{2, 2, 2, 1, 1, 1, 0, 0, 0, 5, 5, 5, 4, 4, 4, 3, 3, 3}));
    flipRows(image);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}));
    Image grey{{0, 100, 255, 7}, 2, 2, 1};
    invertBytes(grey);
    EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{255, 155, 0, 248}));
}

TEST(ImageOperations, HalvingAveragesLikeGlusMipmapBuilder) {
    struct Case {
        int width, height, channels;
        std::vector<uint8_t> pixels, half;
    };
    const Case cases[] = {
        {2, 2, 1, {0, 1, 1, 1}, {1}},                   // (3 + 2) / 4 rounds to 1
        {2, 2, 1, {0, 0, 1, 0}, {0}},                   // (1 + 2) / 4 rounds to 0
        {4, 2, 2, {10, 0, 20, 0, 30, 255, 40, 255, 10, 0, 20, 0, 30, 255, 40, 255}, {15, 0, 35, 255}},
        {4, 1, 1, {0, 1, 10, 21}, {0, 15}},             // a single row: pairs, truncated
        {1, 4, 3, {9, 9, 9, 8, 8, 8, 1, 1, 1, 2, 2, 2}, {8, 8, 8, 1, 1, 1}},  // a single column
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> half;
        halveImage(c.pixels.data(), c.width, c.height, c.channels, half);
        EXPECT_EQ(half, c.half) << c.width << "x" << c.height << "x" << c.channels;
    }
}
