// Screenshots on a real window: numbering, row padding, and the written picture.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/gl.h"
#include "core/gl_context.h"
#include "gl_fixture.h"
#include "resources/screenshot.h"
#include "resources/test_images.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// A written PNG, read back.
Image readShot(const std::string &path) {
    Image image;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file) {
        decodeImage(file, maxImageSide, image);
        std::fclose(file);
    }
    return image;
}

// RGB of pixel (x, y), y from the top, of an RGB image.
std::array<int, 3> pngPixel(const Image &shot, int x, int y) {
    const uint8_t *pixel = &shot.pixels[(size_t(shot.height - 1 - y) * shot.width + x) * 3];
    return {pixel[0], pixel[1], pixel[2]};
}

class ScreenshotTest : public EngineTest {
protected:
    bool exists(const std::string &file) const { return std::filesystem::exists(data.path() + file); }
};

}  // namespace

TEST(ScreenshotRows, RowsOfThreeBytePixelsArePaddedToFour) {
    for (auto [width, row] : {std::pair{801, 2404}, {800, 2400}, {1, 4}, {2, 8}, {3, 12}, {1200, 3600}})
        EXPECT_EQ(screenshotRowSize(width), size_t(row)) << width;
}

TEST_F(ScreenshotTest, NumberingFillsTheFirstGap) {
    data.write("screen1.png", "x");
    data.write("screen2.png", "x");
    startEngine();
    runFrames(1);
    saveScreenshot(*e);
    EXPECT_EQ(readShot(data.path() + "screen3.png").width, 1200) << "the next free number holds the picture";
    std::filesystem::remove(data.path() + "screen1.png");
    saveScreenshot(*e);
    EXPECT_GT(std::filesystem::file_size(data.path() + "screen1.png"), 100u) << "the gap is filled";
    EXPECT_FALSE(exists("screen4.png"));
}

TEST(ScreenshotNames, TheNumberOfAScreenshotNameInAnyCase) {
    const std::pair<const char *, int> names[] = {
        {"screen1.png", 1},  {"SCREEN20000.PNG", 20000}, {"Screen7.Png", 7},    {"screen999999999.png", 999999999},
        {"screen0.png", 0},  {"screen01.png", 0},        {"screen.png", 0},     {"screen1.jpg", 0},
        {"screen-1.png", 0}, {"screen1x.png", 0},        {"xscreen1.png", 0},   {"screen1.png.tmp", 0},
        {"screen1000000000.png", 0},                     {"", 0},
    };
    for (const auto &[name, number] : names) EXPECT_EQ(screenshotNumber(name), number) << name;
}

TEST_F(ScreenshotTest, AFolderFullOfScreenshotsIsReadOncePerShot) {
    // Looking each number up in the folder without regard to case read all 20,000 names
    // for every number tried: minutes for one shot.
    for (int n = 1; n <= 20000; ++n) close(creat((data.path() + "SCREEN" + std::to_string(n) + ".PNG").c_str(), 0644));
    startEngine();
    runFrames(1);
    const auto start = std::chrono::steady_clock::now();
    saveScreenshot(*e);
    saveScreenshot(*e);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(exists("screen20001.png"));
    EXPECT_TRUE(exists("screen20002.png"));
    EXPECT_LT(seconds, 5) << "two shots";
}

TEST_F(ScreenshotTest, NamesThatExistInAnyFormAreNeverWrittenThrough) {
    TempFolder outside;
    std::filesystem::create_symlink(outside.path() + "dangling.png", data.path() + "screen1.png");
    std::filesystem::create_symlink(outside.path(), data.path() + "SCREEN2.PNG");
    startEngine();
    runFrames(1);
    saveScreenshot(*e);
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "nothing written outside the folder";
    EXPECT_TRUE(std::filesystem::is_symlink(data.path() + "screen1.png"));
    EXPECT_GT(std::filesystem::file_size(data.path() + "screen3.png"), 100u);
}

TEST_F(ScreenshotTest, HoldsTheClearColourAndTheStatisticsText) {
    copyBundledFont(data.path());
    startEngine();
    setClearColor(*e, 0.2f, 0.4f, 0.6f, 1);
    e->showStats = true;
    runFrames(1);
    saveScreenshot(*e);
    const Image shot = readShot(data.path() + "screen1.png");
    ASSERT_EQ(shot.channels, 3);
    EXPECT_EQ(shot.width, 1200);
    ASSERT_EQ(shot.height, 800);
    EXPECT_EQ(pngPixel(shot, 600, 400), (std::array<int, 3>{51, 102, 153}));
    EXPECT_EQ(pngPixel(shot, 5, 795), (std::array<int, 3>{51, 102, 153}));
    // "0 @0" at (10, 10), 0.6 of the font's size: white ink over the clear colour there,
    // and nothing of it below 40 or right of 120.
    int ink = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 120; ++x) ink += pngPixel(shot, x, y)[0] > 200;
    EXPECT_GT(ink, 30);
    for (int x = 0; x < 1200; x += 7) EXPECT_EQ(pngPixel(shot, x, 45)[0], 51) << x;
    for (int y = 0; y < 800; y += 7) EXPECT_EQ(pngPixel(shot, 130, y)[0], 51) << y;
}

TEST_F(ScreenshotTest, AnOddWidthKeepsItsRowsAligned) {
    startEngine();
    // Left of x = 400 red, right of it blue, in a viewport 801 wide: any error in the row
    // padding shifts the boundary from row to row.
    glViewport(0, 0, 801, 600);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1200, 800);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 400, 800);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    e->presentedFrameBuffer = GL_BACK;  // read what was just drawn
    saveScreenshot(*e);
    const Image shot = readShot(data.path() + "screen1.png");
    ASSERT_EQ(shot.channels, 3);
    ASSERT_EQ(shot.width, 801);
    ASSERT_EQ(shot.height, 600);
    for (int y : {0, 1, 299, 598, 599}) {
        EXPECT_EQ(pngPixel(shot, 399, y), (std::array<int, 3>{255, 0, 0})) << y;
        EXPECT_EQ(pngPixel(shot, 400, y), (std::array<int, 3>{0, 0, 255})) << y;
        EXPECT_EQ(pngPixel(shot, 800, y), (std::array<int, 3>{0, 0, 255})) << y;
    }
}
