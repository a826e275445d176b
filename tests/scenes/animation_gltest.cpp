// The animation example runs cleanly in batch mode: 80 frames take the script through its
// set-up into its loop, with the animator, scrolling, texture animation and both renders on.
#include <filesystem>

#include "gl_fixture.h"

using namespace tessary::testing;

TEST(AnimationExample, RunsWithoutAMessage) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/animation"))
        std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    EXPECT_EQ(runProgram("--batch --frames 80 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
}
