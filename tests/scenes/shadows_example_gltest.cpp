// The shadow example runs cleanly in batch mode on the fixed-step clock and saves its
// screenshot.
#include <filesystem>

#include "gl_fixture.h"

using namespace tessary::testing;

TEST(ShadowsExample, RunsAndSavesItsScreenshot) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/shadows"))
        std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 60 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    EXPECT_TRUE(std::filesystem::exists(data.path() + "screen1.png"));
}
