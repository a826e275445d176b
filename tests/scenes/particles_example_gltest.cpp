// The particles example runs cleanly in batch mode for a few frames.
#include <filesystem>

#include "gl_fixture.h"

using namespace tessary::testing;

TEST(ParticlesExample, RunsWithoutAMessage) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/particles"))
        if (entry.path().filename().string().rfind("screen", 0) != 0)
            std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    std::string output;
    EXPECT_EQ(runProgram("--batch --frames 30 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
}
