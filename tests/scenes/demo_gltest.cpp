// The bundled demo runs cleanly in batch mode and saves a screenshot of its scene, on the
// fixed-step clock so that the screenshot falls on the same frame on every run.
#include <filesystem>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

TEST(Demo, RunsAndShowsItsScene) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../Data"))
        if (entry.path().filename().string().rfind("screen", 0) != 0)
            std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    // The screenshot falls on frame 152: the fade ends at 1.5 s, the shot a second later.
    EXPECT_EQ(runProgram("--batch --step 16.667 --frames 160 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    const std::string shot = data.path() + "screen1.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    // Probes from the bottom left of the 1200 x 800 picture.
    const Colour sky = pixelOfImage(shot, 600, 780);
    EXPECT_NEAR(sky.r, 31, 2);
    EXPECT_NEAR(sky.g, 41, 2);
    EXPECT_NEAR(sky.b, 71, 2);
    const Colour floor = pixelOfImage(shot, 600, 100);
    EXPECT_GT(floor.r + floor.g + floor.b, 150) << "the lit floor fills the bottom";
    EXPECT_GT(floor.r, sky.r + 30) << "grey, not the sky";
    const Colour ball = pixelOfImage(shot, 720, 430);
    EXPECT_GT(ball.r, ball.g + 25) << "the red ball right of the centre";
    EXPECT_GT(ball.r, ball.b + 25);
    const Colour torus = pixelOfImage(shot, 385, 500);
    EXPECT_GT(torus.r, torus.b + 40) << "the orange torus left of the centre";
    EXPECT_GT(torus.g, torus.b);
    const Colour hole = pixelOfImage(shot, 465, 505);
    EXPECT_NEAR(hole.b, sky.b, 2) << "the sky through the torus's hole";
}
