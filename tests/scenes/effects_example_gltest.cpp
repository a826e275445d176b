// The screen-effects example runs cleanly in batch mode with every effect on.
#include <filesystem>

#include "gl_fixture.h"

using namespace tessary::testing;

TEST(EffectsExample, RunsWithoutAMessage) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/effects"))
        std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    EXPECT_EQ(runProgram("--batch --frames 12 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
}
