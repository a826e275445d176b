// The water example runs cleanly in batch mode on the fixed-step clock (its ripples are the
// same on every run) and shows its sky, water and pool.
#include <filesystem>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

TEST(WaterExample, RunsAndShowsItsScene) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/water"))
        if (entry.path().filename().string().rfind("screen", 0) != 0)
            std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 120 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    const std::string shot = data.path() + "screen1.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    const Colour sky = pixelOfImage(shot, 600, 780);
    EXPECT_GT(sky.b, 180) << "the sky box's blue at the top";
    EXPECT_GT(sky.b, sky.r + 40);
    const Colour lake = pixelOfImage(shot, 500, 250);
    EXPECT_LT(lake.r, 80) << "the lake's deep teal below the horizon";
    EXPECT_GT(lake.g, lake.r + 15);
    const Colour pool = pixelOfImage(shot, 1000, 360);
    EXPECT_GT(pool.g, 150) << "the pool's pale tiles";
    EXPECT_GT(pool.b, pool.r + 60);
}
