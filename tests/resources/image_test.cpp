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

class ImageReading : public ::testing::Test {
protected:
    // The engine is never started here; readImage only gets its data folder and, in one test, the
    // size cap.
    void SetUp() override { e.dataFolder = data.path(); }
    std::string path(const std::string &file) const { return data.path() + file; }

    TempFolder data;
    Engine e;
    // Shared by all reads of a test, so each successful read must replace the size, channels and
    // pixels of the one before.
    Image image;
};

}  // namespace

TEST_F(ImageReading, RescalesToPowerOfTwoSidesWithinTheCap) {
    struct Case {
        int width, height, cap, expectedWidth, expectedHeight;
    };
    // A side goes to a power of two from 64 to 4096, and a cap above 0 limits it further: 300
    // becomes 256, 20 is raised to 64, and 512 under a cap of 256 becomes 256 while its other
    // side, 100, becomes 64 as without a cap.
    const Case cases[] = {
        {100, 300, 0, 64, 256},    // each side down to a power of two
        {256, 256, 128, 128, 128}, // the cap lowers both
        {256, 256, 0, 256, 256},   // no cap: unchanged
        {20, 5000, 0, 64, 4096},   // up to 64, down to 4096
        {512, 100, 256, 256, 64},  // only the side over the cap is capped
    };
    for (const Case &c : cases) {
        // The same file is overwritten for each case, so a result kept from an earlier read would
        // show as a wrong size.
        ASSERT_TRUE(writeSolidImage(path("sized.png"), c.width, c.height, 24, {1, 2, 3, 255}));
        e.textureSizeCap = c.cap;
        ASSERT_TRUE(readImage(e, "sized", image)) << c.width << "x" << c.height;
        EXPECT_EQ(image.width, c.expectedWidth) << c.width << "x" << c.height << " cap " << c.cap;
        EXPECT_EQ(image.height, c.expectedHeight) << c.width << "x" << c.height << " cap " << c.cap;
        // Three bytes for each pixel and no padding at the row ends.
        EXPECT_EQ(image.pixels.size(), size_t(3) * image.width * image.height);
    }
}

TEST_F(ImageReading, PixelsArePackedRgbBottomRowFirst) {
    // Red holds x and green holds y, so a pixel tells where it came from and swapped axes, rows or
    // channels show up as wrong numbers.
    auto colour = [](int x, int y) { return Colour{uint8_t(x), uint8_t(y), 7, uint8_t(x + y)}; };
    ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 32, colour), path("rgba.png")));
    ASSERT_TRUE(readImage(e, "rgba", image));
    ASSERT_EQ(image.channels, 4);
    // The offset is (5 * 64 + 9) * 4 = 1316 bytes; the pixel there must hold x 9, y 5, the
    // constant 7 and alpha 9 + 5 = 14.
    const uint8_t *pixel = &image.pixels[(5 * 64 + 9) * 4];  // x 9, row 5 from the bottom
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{9, 5, 7, 14}));

    ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 24, colour), path("rgb.png")));
    ASSERT_TRUE(readImage(e, "rgb", image));
    ASSERT_EQ(image.channels, 3);
    // The pointer is taken anew because the second read replaced the pixels. Row 63 is the last in
    // memory and the top one of the picture.
    pixel = &image.pixels[(63 * 64 + 2) * 3];
    EXPECT_EQ(std::vector<int>(pixel, pixel + 3), (std::vector<int>{2, 63, 7}));
}

TEST_F(ImageReading, EveryPngFormBecomesLuminanceRgbOrRgba) {
    const std::vector<png_color> palette = {{0, 0, 0}, {10, 20, 30}};
    struct Case {
        const char *name;
        PngForm form;
        std::vector<int> firstPixel;  // its size is the channel count
    };
    // Samples of 16 bits keep their high byte, so 0x8000 becomes 128. Plain grey stays one
    // channel, but grey with alpha or with a transparent value becomes RGBA with the grey
    // repeated. A pixel equal to the transparent colour gets alpha 0, and a palette with alpha
    // values gives four channels instead of three.
    const Case cases[] = {
        {"grey8", {PNG_COLOR_TYPE_GRAY, 8, {200}}, {200}},
        {"grey4", {PNG_COLOR_TYPE_GRAY, 4, {12}}, {204}},          // widened: 12 x 17
        {"grey1", {PNG_COLOR_TYPE_GRAY, 1, {1}}, {255}},
        {"grey16", {PNG_COLOR_TYPE_GRAY, 16, {0xC8FF}}, {200}},    // the high byte
        {"rgb16", {PNG_COLOR_TYPE_RGB, 16, {0xFF00, 0x8000, 0x0100}}, {255, 128, 1}},
        {"rgba16", {PNG_COLOR_TYPE_RGBA, 16, {0xFF00, 0x8000, 0x0100, 0x4000}}, {255, 128, 1, 64}},
        {"rgba8", {PNG_COLOR_TYPE_RGBA, 8, {9, 5, 7, 14}}, {9, 5, 7, 14}},
        {"palette8", {PNG_COLOR_TYPE_PALETTE, 8, {1}, palette}, {10, 20, 30}},
        {"palette4", {PNG_COLOR_TYPE_PALETTE, 4, {1}, palette}, {10, 20, 30}},
        {"palette8alpha", {PNG_COLOR_TYPE_PALETTE, 8, {1}, palette, {255, 40}}, {10, 20, 30, 40}},
        {"greyalpha", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100}}, {200, 200, 200, 100}},
        {"greyalpha16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xC8FF, 0x6400}}, {200, 200, 200, 100}},
        {"greytransparent", {PNG_COLOR_TYPE_GRAY, 8, {50}, {}, {}, {50}}, {50, 50, 50, 0}},
        {"rgbtransparent", {PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, {1, 2, 3}}, {1, 2, 3, 0}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(writePngForm(path(std::string(c.name) + ".png"), c.form)) << c.name;
        ASSERT_TRUE(readImage(e, c.name, image)) << c.name;
        EXPECT_EQ(image.channels, int(c.firstPixel.size())) << c.name;
        EXPECT_EQ(image.pixels.size(), size_t(image.channels) * 64 * 64) << c.name;
        // Only the first pixel is compared; the size check before it covers the rest of the
        // buffer's layout and makes sure that this range exists.
        const std::vector<int> first(image.pixels.begin(), image.pixels.begin() + image.channels);
        EXPECT_EQ(first, c.firstPixel) << c.name;
    }
}

TEST_F(ImageReading, JpegFilesDecodeBaselineProgressiveAndGrey) {
    // A gradient: 8 x 8 blocks of different values, so that a wrong block order shows.
    const Image colour = makeBitmap(64, 64, 24, [](int x, int y) { return Colour{uint8_t(4 * x), uint8_t(4 * y), 100, 255}; });
    // Both gradients end at 252 (4 * 63, and 2 * 63 + 2 * 63), so no value wraps around in its
    // byte.
    const Image grey = makeBitmap(64, 64, 8, [](int x, int y) { return Colour{uint8_t(2 * x + 2 * y), 0, 0, 255}; });
    ASSERT_TRUE(saveBitmap(colour, path("baseline.jpg"), ImageFile::jpeg));
    ASSERT_TRUE(saveBitmap(colour, path("progressive.jpg"), ImageFile::progressiveJpeg));
    ASSERT_TRUE(saveBitmap(grey, path("grey.jpg"), ImageFile::jpeg));
    for (const char *name : {"baseline", "progressive", "grey"}) {
        const Image &expected = std::string(name) == "grey" ? grey : colour;
        ASSERT_TRUE(readImage(e, name, image)) << name;
        ASSERT_EQ(image.channels, expected.channels) << name;
        // Must hold before the loop below, which indexes both buffers with the same i.
        ASSERT_EQ(image.pixels.size(), expected.pixels.size()) << name;
        int worst = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(image.pixels[i]) - int(expected.pixels[i])));
        // Neighbouring 8 x 8 blocks differ by 32 in the colour gradient and by 16 in the grey one,
        // so a misplaced block exceeds the limit of 12 while the loss of the compression stays
        // under it.
        EXPECT_LE(worst, 12) << name << ": lossy, but every pixel in its place";
    }
}

TEST_F(ImageReading, PrefersPngOverJpgAndLooksUpNamesWithoutCase) {
    // The two files share a name but not a colour, so the pixel read tells which was chosen: red
    // for the PNG, blue for the JPEG.
    ASSERT_TRUE(writeSolidImage(path("Both.png"), 64, 64, 24, {255, 0, 0, 255}));
    ASSERT_TRUE(writeSolidImage(path("Both.jpg"), 64, 64, 24, {0, 0, 255, 255}, ImageFile::jpeg));
    ASSERT_TRUE(writeSolidImage(path("onlyjpg.jpg"), 64, 64, 24, {0, 0, 255, 255}, ImageFile::jpeg));
    ASSERT_TRUE(readImage(e, "BOTH", image));
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[2], 0);
    ASSERT_TRUE(readImage(e, "onlyjpg", image));
    // JPEG does not keep colours exactly, so the blue is checked with a margin of ten levels.
    EXPECT_LT(image.pixels[0], 10);
    EXPECT_GT(image.pixels[2], 245);
}

TEST_F(ImageReading, BadFilesAndNamesGiveAnEmptyImage) {
    // The data folder one level down in the test's folder, where "../outside" then lies.
    e.dataFolder = path("data/");
    std::filesystem::create_directories(path("data/sub"));
    ASSERT_TRUE(writeSolidImage(path("data/good.png"), 64, 64, 24, {1, 2, 3, 255}));
    // This image and the one in the subfolder are valid, so they can only be refused for their
    // names, not for their content.
    ASSERT_TRUE(writeSolidImage(path("outside.png"), 64, 64, 24, {1, 2, 3, 255}));
    ASSERT_TRUE(writeSolidImage(path("data/sub/inner.png"), 64, 64, 24, {1, 2, 3, 255}));
    const std::string good = data.read("data/good.png");
    data.write("data/empty.png", "");
    // The correct eight-byte PNG signature followed by text: the file is recognised as PNG and
    // must fail later, in the decoding. The next file fails at the signature already.
    data.write("data/corrupt.png", "\x89PNG\r\n\x1a\n this is not an image");
    data.write("data/text.png", "plain text, no image signature at all");
    // Half of a good file, so the decoder starts normally and runs out of data.
    data.write("data/truncated.png", good.substr(0, good.size() / 2));
    // Besides proving that the folder is right, this fills the image, so the first failing read
    // has pixels to clear.
    ASSERT_TRUE(readImage(e, "good", image)) << "the folder is the engine's data folder";
    for (const char *name : {"missing", "empty", "corrupt", "text", "truncated", "sub/inner", "../outside",
                             "sub\\inner", "..hidden"}) {
        // A width left from before must be reset by the failing read itself; without this, the 0
        // of the previous name would satisfy the check.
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
    // Each row is reversed by whole pixels, 0 1 2 to 2 1 0, and the rows keep their places.
    mirrorRows(image);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{2, 2, 2, 1, 1, 1, 0, 0, 0, 5, 5, 5, 4, 4, 4, 3, 3, 3}));
    // Works on the mirrored image, so both operations together turn the picture by 180 degrees:
    // the indices run from 5 down to 0.
    flipRows(image);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}));
    Image grey{{0, 100, 255, 7}, 2, 2, 1};
    // Each byte v becomes 255 - v, so 7 gives 248.
    invertBytes(grey);
    EXPECT_EQ(grey.pixels, (std::vector<uint8_t>{255, 155, 0, 248}));
}

TEST(ImageOperations, HalvingAveragesLikeGlusMipmapBuilder) {
    struct Case {
        int width, height, channels;
        std::vector<uint8_t> pixels, half;
    };
    // Four pixels are averaged as (sum + 2) / 4 for each channel separately: in the third case 10
    // + 20 + 10 + 20 gives 62 / 4 = 15, and the second channel does not mix in. With one row or
    // column only two pixels meet and nothing is added for rounding, so 10 and 21 give 15, and 9
    // and 8 give 8.
    const Case cases[] = {
        {2, 2, 1, {0, 1, 1, 1}, {1}},                   // (3 + 2) / 4 rounds to 1
        {2, 2, 1, {0, 0, 1, 0}, {0}},                   // (1 + 2) / 4 rounds to 0
        {4, 2, 2, {10, 0, 20, 0, 30, 255, 40, 255, 10, 0, 20, 0, 30, 255, 40, 255}, {15, 0, 35, 255}},
        {4, 1, 1, {0, 1, 10, 21}, {0, 15}},             // a single row: pairs, truncated
        {1, 4, 3, {9, 9, 9, 8, 8, 8, 1, 1, 1, 2, 2, 2}, {8, 8, 8, 1, 1, 1}},  // a single column
    };
    for (const Case &c : cases) {
        // Passed in empty; the comparison covers its length too, so halveImage must size it to the
        // halved image, with a side of 1 staying 1.
        std::vector<uint8_t> half;
        halveImage(c.pixels.data(), c.width, c.height, c.channels, half);
        EXPECT_EQ(half, c.half) << c.width << "x" << c.height << "x" << c.channels;
    }
}
