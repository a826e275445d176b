// Scripts end to end through the real program in batch mode: prints on standard error,
// syntax errors, commands through the ring to the real dispatcher, and the exit statement.
// The runs use the fixed-step clock, so a script's sleep lasts a fixed number of frames:
// whether a run ended, and when, is decided by frames, not by the machine's speed.
#include <sys/stat.h>

#include <filesystem>

#include "core/clock.h"
#include "core/exit_status.h"
#include "gl_fixture.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

struct ProgramRun {
    int status;
    std::string output;  // standard error
};

// Runs the program on the data folder after writing the script into it. 300 frames of
// 20 ms: a run that should end earlier shows that it did not by what its script does later.
ProgramRun runScript(const TempFolder &data, const std::string &script) {
    data.write("script.txt", script);
    ProgramRun run{};
    run.status = runProgram("--batch --step 20 --frames 300 --data " + data.path(), run.output);
    return run;
}

}  // namespace

TEST(Script, PrintsGoToStandardErrorAndExitEndsTheProcess) {
    TempFolder data;
    // Under the lock step the frame loop polls the save only once the script blocks; exit
    // ends the process first, where ending only the script would let the save run.
    const ProgramRun run = runScript(data, "x = 1.5;\r\nprint x;\r\nprint \"hello\";\r\nscene save;\r\nexit;\r\nprint 2;\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "tessary: script print: 1.500000\n"
              "tessary: script print: hello\n");
    EXPECT_FALSE(std::filesystem::exists(data.path() + "screen1.png")) << "the frame loop ran on after exit";
}

TEST_F(EngineTest, ASyntaxErrorReportsItsLineAndTheQuitRequestEndsTheRun) {
    clock::useFixedStep(20);
    data.write("script.txt", "print 1;\n/* a comment\nover two lines */\ny = ;\nz = 2;\n");
    ::testing::internal::CaptureStderr();
    startEngine();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessary: script.txt:4: syntax error: unexpected ';', expected an expression\n")
        << "the script does not run";
    EXPECT_EQ(e->table.runner.instance, nullptr);
    runFrames(300);
    EXPECT_EQ(e->framesRendered, 0) << "the quit request ends the frame loop before its first frame";
}

TEST(Script, CommandsReachTheDispatcherAndResultsComeBack) {
    // "keystate" answers 1 when its argument is the last key pressed (none: 0). After the
    // stop the script would wake 5 frames later and print again, were the run still going.
    TempFolder data;
    const ProgramRun run = runScript(data, "k = status keystate(0);\nj = status keystate(65);\nprint k * 10 + j;\n"
                                           "scene stop;\nsleep 100;\nprint \"after\";\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "tessary: script print: 10.000000\n") << "the stop command ends the run";
}

TEST(Script, AnUnrecognisedCommandIsReportedAndEndsTheRun) {
    TempFolder data;
    const ProgramRun run = runScript(data, "scene bogus;\nsleep 100;\nprint \"after\";\n");
    EXPECT_EQ(run.status, exitScriptError);
    EXPECT_EQ(run.output, "tessary: script.txt:1: scene has no command 'bogus' (tessary --commands lists them)\n");
}

// A load says which files it looked for when none is there, and why it made nothing of one
// that is; the script goes on, and the run ends failed, also through exit.
TEST(Script, LoadsSayWhatTheyCouldNotFindOrRead) {
    TempFolder data;
    ASSERT_EQ(mkfifo((data.path() + "pipe.png").c_str(), 0600), 0);
    data.write("garbage.png", "not an image at all");
    data.write("empty.obj", "# no faces\n");
    const ProgramRun run = runScript(data,
                                     "a = load(\"pipe\");\n"
                                     "b = load(\"garbage\");\n"
                                     "c = load(\"empty\");\n"
                                     "print a + b;\n"
                                     "exit;\n");
    EXPECT_EQ(run.status, exitScriptError);
    EXPECT_EQ(run.output,
              "tessary: script.txt:1: loading \"pipe\": pipe.png: not a regular file, not loaded\n"
              "tessary: script.txt:2: loading \"garbage\": garbage.png: neither a PNG nor a JPEG image, not loaded\n"
              "tessary: script.txt:3: loading \"empty\": empty.obj: no mesh could be read from it\n"
              "tessary: script print: 0.000000\n");

    const ProgramRun missing = runScript(data, "x = 1;\ng = load(\"grond\");\nprint \"after\";\n");
    EXPECT_EQ(missing.status, exitScriptError);
    EXPECT_EQ(missing.output, "tessary: script.txt:2: no file \"grond\" (looked for grond.gfx, .3ds, .obj, .png, .jpg, "
                              ".vp, .fp in " + data.path() + ")\n")
        << "the script stops there";
}

// Image sets the engine reads face by face say which faces are missing and which are refused:
// the scene's cube map and a sky box at their statement, the cube map that a texgfx render
// into a cube needs when it first renders.
TEST(Script, MissingFacesAreSaid) {
    TempFolder data;
    data.write("ball.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n");
    for (const char *face : {"ball_CUBEMAP_right", "ball_CUBEMAP_front", "sky_top", "sky_left"})
        data.write(face + std::string(".png"), "not an image");
    const std::string in = " (each a .png or .jpg in " + data.path() + ")";
    const ProgramRun run = runScript(data,
                                     "b = load(\"ball\");\n"
                                     "object b position (0, 0, 20);\n"
                                     "object b active 1;\n"
                                     "t = new cTexgfx(b);\n"
                                     "texgfx t target 999;\n"
                                     "texgfx t reflect (10, 0, -1);\n"
                                     "texgfx t active 1;\n"
                                     "scene cubemap;\n"
                                     "new cSkybox;\n"
                                     "sleep 100;\n"
                                     "skybox (\"sky\");\n"
                                     "x = status cSkybox;\n"
                                     "print \"after\";\n");
    EXPECT_EQ(run.status, exitScriptError);
    EXPECT_EQ(run.output,
              "tessary: script.txt:1: loading \"ball\": ball_CUBEMAP_right.png: neither a PNG nor a JPEG image, "
              "not loaded\n"
              "tessary: script.txt:8: CUBEMAP: cube map faces missing: CUBEMAP_right, CUBEMAP_left, CUBEMAP_top, "
              "CUBEMAP_bottom, CUBEMAP_back, CUBEMAP_front" + in + "\n"
              "tessary: " + data.path() + "ball_CUBEMAP: cube map faces missing: ball_CUBEMAP_left, ball_CUBEMAP_top, "
              "ball_CUBEMAP_bottom, ball_CUBEMAP_back" + in + "; a texgfx target 999 renders into it, or into the scene's cube map\n"
              "tessary: script.txt:11: sky box faces missing: sky_bottom, sky_right, sky_back, sky_front" + in +
              "; sky_top.png: neither a PNG nor a JPEG image, not loaded; sky_left.png: neither a PNG nor a JPEG "
              "image, not loaded\n")
        << "the sky box without faces stops the script";
}
