// --watch: the scene reloads in the same window on a save, a burst of saves reloads once, a
// script with errors keeps the running scene and shows its errors until a save fixes them,
// and a changed texture file is read again. On the fixed-step clock, with the files
// rewritten from the test between frames.
#include <cstdio>
#include <filesystem>

#include "core/clock.h"
#include "core/scene_watch.h"
#include "gl_fixture.h"
#include "resources/test_images.h"
#include "resources/texture.h"
#include "script/runner.h"
#include "test_meshes.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Frames of 10 engine milliseconds: a save settles within four.
constexpr double watchStepMs = 10;
constexpr int settleFrames = watchSettleMs / 10 + 3;

const char redScene[] = "scene color (1, 0, 0);\n";
const char greenScene[] = "scene color (0, 1, 0);\n";

class WatchedScene : public EngineTest {
protected:
    void SetUp() override { clock::useFixedStep(watchStepMs); }
    void start(const std::string &script) {
        data.write("script.txt", script);
        startEngine(true);
        runFrames(2);
    }
    // A save as editors make it: a temporary file beside the script, renamed over it.
    void saveByRename(const std::string &script) {
        data.write(".script.txt.tmp", script);
        std::filesystem::rename(data.path() + ".script.txt.tmp", data.path() + "script.txt");
    }
    std::array<uint8_t, 4> centre() const { return presentedPixel(600, 400); }
    // A pixel of the bottom row, where the errors' band lies.
    std::array<uint8_t, 4> bottom() const { return presentedPixel(600, 2); }
    int loads() const { return e->watch->loads; }
};

void expectRgb(const std::array<uint8_t, 4> &pixel, int r, int g, int b, const char *what) {
    EXPECT_NEAR(pixel[0], r, 2) << what;
    EXPECT_NEAR(pixel[1], g, 2) << what;
    EXPECT_NEAR(pixel[2], b, 2) << what;
}

}  // namespace

TEST_F(WatchedScene, ASaveReloadsOnceAndTheCameraStaysWhereTheUserLeftIt) {
    start(redScene);
    expectRgb(centre(), 255, 0, 0, "the first scene");
    EXPECT_EQ(loads(), 1);
    e->cameraTranslation = Vec3{5, 6, 7};  // as the arrow keys leave it
    e->cameraRotation = Vec3{0, 30, 0};
    data.write("script.txt", greenScene);
    runFrames(settleFrames);
    expectRgb(centre(), 0, 255, 0, "the saved scene");
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(e->cameraTranslation.z, 7);
    EXPECT_EQ(e->cameraRotation.y, 30);
    // A file the scene never read is not its business.
    data.write("notes.txt", "later\n");
    runFrames(settleFrames);
    EXPECT_EQ(loads(), 2);
}

TEST_F(WatchedScene, ABurstOfSavesReloadsOnce) {
    start(redScene);
    // A rename and two writes in one pass, then one more a frame later, within the burst.
    saveByRename(redScene);
    data.write("script.txt", redScene);
    data.write("script.txt", redScene);
    runFrames(1);
    saveByRename(greenScene);
    runFrames(settleFrames);
    EXPECT_EQ(loads(), 2);
    expectRgb(centre(), 0, 255, 0, "the last save of the burst");
    runFrames(settleFrames);
    EXPECT_EQ(loads(), 2);
}

TEST_F(WatchedScene, AScriptWithErrorsKeepsTheSceneAndShowsThemUntilAFix) {
    for (const char *name : {"FONT.png", "FONT.fnt"})
        std::filesystem::copy_file(std::string(TEST_SOURCE_DIR) + "/../Data/" + name, data.path() + name);
    start(redScene);
    ::testing::internal::CaptureStderr();
    saveByRename("scene color (0, 1, 0);\nx = ;\n");
    const int32_t framesBefore = e->framesRendered;
    runFrames(settleFrames);
    const std::string line = "script.txt:2: syntax error: unexpected ';', expected an expression";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_EQ(e->watch->errors, std::vector<std::string>{line});
    EXPECT_EQ(e->framesRendered, framesBefore + settleFrames) << "a syntax error no longer ends the program";
    EXPECT_EQ(loads(), 1);
    expectRgb(centre(), 255, 0, 0, "the running scene stays");
    // The band darkens the scene to a quarter: 255 * 0.25.
    expectRgb(bottom(), 64, 0, 0, "the errors' band");
    saveByRename(greenScene);
    runFrames(settleFrames);
    EXPECT_TRUE(e->watch->errors.empty());
    EXPECT_EQ(loads(), 2);
    expectRgb(centre(), 0, 255, 0, "the fixed scene");
    expectRgb(bottom(), 0, 255, 0, "no band once fixed");
}

TEST_F(WatchedScene, AScriptWithErrorsAtStartUpWaitsForAFix) {
    // A syntax error would end the program without --watch; a wrong command name is one
    // that only --check finds before the run.
    start("scene bogus;\nx = ;\n");
    EXPECT_EQ(e->framesRendered, 2) << "the frames go on";
    EXPECT_EQ(loads(), 0);
    const std::vector<std::string> lines{"script.txt:1: scene has no command 'bogus' (tessary --commands lists them)",
                                         "script.txt:2: syntax error: unexpected ';', expected an expression"};
    EXPECT_EQ(e->watch->errors, lines);
    data.write("script.txt", greenScene);
    runFrames(settleFrames);
    EXPECT_EQ(loads(), 1);
    expectRgb(centre(), 0, 255, 0, "the fixed scene");
}

TEST_F(WatchedScene, AChangedTextureIsReadAgain) {
    data.write("square.obj", squareObj(500));
    writeSolidImage(data.path() + "tex.png", 64, 64, 24, {255, 0, 0, 255});
    writeSolidImage(data.path() + "other.png", 64, 64, 24, {0, 0, 255, 255});
    start("scene position (0, 0, -150);\n"
          "o = load(\"other\");\n"
          "t = load(\"tex\");\n"
          "h = load(\"square\");\n"
          "object h texture t;\n"
          "object h diffuse (1, 1, 1);\n"
          "object h active 1;\n");
    expectRgb(centre(), 255, 0, 0, "the texture as first read");
    const int other = findTexture(*e, "other");
    const uint32_t otherName = e->textures[other].glName;
    writeSolidImage(data.path() + "tex.png", 64, 64, 24, {0, 255, 0, 255});
    runFrames(settleFrames);
    EXPECT_EQ(loads(), 2);
    expectRgb(centre(), 0, 255, 0, "the texture as saved");
    EXPECT_EQ(e->textures[other].glName, otherName) << "a texture whose file did not change is kept";
}

TEST_F(WatchedScene, AReloadEndsTheOldScriptAndEveryInstanceItMade) {
    data.write("square.obj", squareObj(50));
    // The old script is still at work when the save comes: it would paint the scene red again.
    start("h = load(\"square\");\n"
          "l = new cLight(-1);\n"
          "while (1) { scene color (1, 0, 0); sleep 10; }\n");
    ASSERT_NE(e->table.objects.at(0), nullptr);
    ASSERT_NE(e->table.lights.at(0), nullptr);
    // The script thread holds its session until it ends.
    const std::weak_ptr<ScriptSession> oldScript = e->table.runner.instance->session;
    saveByRename(greenScene);
    runFrames(settleFrames + 3);
    EXPECT_EQ(loads(), 2);
    expectRgb(centre(), 0, 255, 0, "the old script's commands are gone");
    EXPECT_TRUE(oldScript.expired()) << "the old script thread has ended";
    EXPECT_EQ(e->table.objects.count, 0);
    EXPECT_EQ(e->table.objects.at(0), nullptr);
    EXPECT_EQ(e->table.lights.at(0), nullptr);
}
