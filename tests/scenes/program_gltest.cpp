// The program end to end: command line, start-up without data, batch runs and their exit
// statuses.
#include "core/exit_status.h"
#include "gl_fixture.h"

using namespace tessary;
using namespace tessary::testing;

TEST(Program, ADataFolderWithoutAScriptIsReportedBeforeAnyWindow) {
    TempFolder data;
    std::string output;
    // No display is needed to say so: no window is opened.
    EXPECT_EQ(runProgram("--batch --frames 5 --data " + data.path(), output, "env -u DISPLAY"), exitNoScript);
    EXPECT_EQ(output, "tessary: no script.txt in " + data.path() + "\n");
    EXPECT_EQ(runProgram("--batch --frames 2 --data /nonexistent/tessary-data", output, "env -u DISPLAY"), exitNoScript);
    EXPECT_EQ(output, "tessary: no data folder /nonexistent/tessary-data/\n");
}

TEST(Program, NoWindowIsReportedWithItsOwnStatus) {
    TempFolder data;
    data.write("script.txt", "scene stop;\n");
    std::string output;
    // SDL's dummy video driver offers no OpenGL.
    EXPECT_EQ(runProgram("--batch --frames 2 --data " + data.path(), output, "SDL_VIDEODRIVER=dummy"), exitNoWindow);
    EXPECT_EQ(output.rfind("tessary: no window with an OpenGL context: ", 0), 0u) << output;
}

TEST(Program, ScriptErrorsMakeTheExitStatusOne) {
    struct Row {
        const char *script;
        int status;
        const char *output;
    };
    const Row rows[] = {
        {"x = 1;\nscene stop;\n", exitSuccess, ""},
        {"x = 1;\ny = ;\n", exitScriptError, "tessary: script.txt:2: syntax error: unexpected ';', expected an expression\n"},
        // A wrong argument count is reported and nothing runs; the frames go on.
        {"function f(a) { }\nf();\n", exitScriptError,
         "tessary: script.txt:2: wrong number of arguments in call to 'f' (0 instead of 1)\n"},
        // At run time: the statement's line, also for a statement over several lines.
        {"x = 1;\n\nscene\n  bogus;\n", exitScriptError, "tessary: script.txt:3: scene has no command 'bogus' (tessary --commands lists them)\n"},
        {"function f() { function g() { }\n f(); }\nf();\n", exitScriptError,
         "tessary: script.txt:2: function calls nested deeper than 10000: 'f'\n"},
        {"exit;\n", exitSuccess, ""},
    };
    for (const Row &row : rows) {
        TempFolder data;
        data.write("script.txt", row.script);
        std::string output;
        EXPECT_EQ(runProgram("--batch --step 20 --frames 5 --data " + data.path(), output), row.status) << row.script;
        EXPECT_EQ(output, row.output) << row.script;
    }
}

TEST(Program, CommandLineErrorsExitTwoWithTheUsage) {
    std::string output;
    EXPECT_EQ(runProgram("--frames none", output), exitUsage);
    EXPECT_NE(output.find("usage: tessary"), std::string::npos) << output;
    EXPECT_EQ(runProgram("--help", output), exitSuccess);
    EXPECT_NE(output.find("--frames N"), std::string::npos) << output;
}
