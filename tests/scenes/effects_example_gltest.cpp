// The screen-effects example runs cleanly in batch mode with every effect on, and its night
// sky stays dark: the blur's feedback and the bloom must not add up frame after frame.
#include <filesystem>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

TEST(EffectsExample, RunsWithoutAMessageAndTheSkyStaysDark) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/effects"))
        if (entry.path().filename().string().rfind("screen", 0) != 0)
            std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    // The script saves its screenshot after 3 s: frame 180 at 60 frames a second.
    EXPECT_EQ(runProgram("--batch --step 16.667 --frames 200 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    const std::string shot = data.path() + "screen1.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    for (const int x : {100, 600, 1100}) {
        const Colour sky = pixelOfImage(shot, x, 750);
        EXPECT_LT(sky.r + sky.g + sky.b, 3 * 80) << "the sky at x " << x;
    }
}
