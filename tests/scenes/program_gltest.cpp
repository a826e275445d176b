// The program end to end: command line, start-up without data, batch runs.
#include "gl_fixture.h"

using namespace tessary::testing;

TEST(Program, RunsAnEmptyDataFolderForSomeFramesAndExitsZero) {
    TempFolder data;
    std::string output;
    EXPECT_EQ(runProgram("--batch --frames 5 --data " + data.path(), output), 0) << output;
    EXPECT_EQ(output, "") << "no script: an empty scene, no message";
}

TEST(Program, RunsWithAMissingDataFolder) {
    std::string output;
    EXPECT_EQ(runProgram("--batch --frames 2 --data /nonexistent/tessary-data", output), 0) << output;
}

TEST(Program, CommandLineErrorsExitTwoWithTheUsage) {
    std::string output;
    EXPECT_EQ(runProgram("--frames none", output), 2);
    EXPECT_NE(output.find("usage: tessary"), std::string::npos) << output;
    EXPECT_EQ(runProgram("--help", output), 0);
    EXPECT_NE(output.find("--frames N"), std::string::npos) << output;
}
