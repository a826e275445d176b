// Scripts end to end through the real program in batch mode: prints on standard error,
// syntax errors, commands through the ring to the real dispatcher, and the exit statement.
#include <chrono>

#include "gl_fixture.h"

using namespace tessary::testing;

namespace {

struct ProgramRun {
    int status;
    std::string output;  // standard error
    double seconds;
};

// Runs the program on a data folder holding only this script. The frame limit (3000 frames,
// at least 30 s) is far beyond what a run that ends as it should takes.
ProgramRun runScript(const std::string &script) {
    TempFolder data;
    data.write("script.txt", script);
    ProgramRun run{};
    const auto start = std::chrono::steady_clock::now();
    run.status = runProgram("--batch --frames 3000 --data " + data.path(), run.output);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace

TEST(Script, PrintsGoToStandardErrorAndExitEndsTheProcess) {
    const ProgramRun run = runScript("x = 1.5;\r\nprint x;\r\nprint \"hello\";\r\nexit;\r\nprint 2;\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "Tessary Engine 2.02: script print: 1.500000\n"
              "Tessary Engine 2.02: script print: hello\n");
    EXPECT_LT(run.seconds, 15);
}

TEST(Script, ASyntaxErrorReportsItsLineAndEndsTheRun) {
    const ProgramRun run = runScript("print 1;\n/* a comment\nover two lines */\ny = ;\nz = 2;\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Tessary: Script error\nline 4: syntax error\n") << "the script does not run";
    EXPECT_LT(run.seconds, 15) << "the quit request ends the frame loop";
}

TEST(Script, CommandsReachTheDispatcherAndResultsComeBack) {
    // "keystate" answers 1 when its argument is the last key pressed (none: 0).
    const ProgramRun run = runScript("k = status keystate(0);\nj = status keystate(65);\nprint k * 10 + j;\n"
                                     "scene stop;\nsleep 5000;\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Tessary Engine 2.02: script print: 10.000000\n");
    EXPECT_LT(run.seconds, 5) << "the stop command ends the run";
}

TEST(Script, AnUnrecognisedCommandIsReportedAndEndsTheRun) {
    const ProgramRun run = runScript("scene bogus;\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "Tessary Engine 2.02: script error\nunrecognized command: <bogus>\n");
    EXPECT_LT(run.seconds, 15);
}
