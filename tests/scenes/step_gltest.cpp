// The fixed-step clock end to end: the program with --step runs a script in lock step with its
// frames, so times, frame counts and pictures are the same on every run.
#include <filesystem>

#include "core/clock.h"
#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

constexpr char square[] = "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n";

// Every pixel of an image file, bottom row first; empty when it cannot be read.
std::vector<uint8_t> pixelsOf(const std::string &path) {
    tessary::Image image;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        tessary::decodeImage(file, tessary::maxImageSide, image);
        std::fclose(file);
    }
    return image.pixels;
}

}  // namespace

TEST(FixedStep, TheScriptsTimeAndRandomNumbersAreTheSameOnEveryRun) {
    TempFolder data;
    data.write("script.txt", "sleep 1000;\nprint time;\nprint random;\nprint random;\n");
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 100 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "tessary: script print: 1000.000000\n"
                      "tessary: script print: 0.001251\n"
                      "tessary: script print: 0.563585\n")
        << "woken in the frame at which the clock reached 1000; the generator's first numbers from its fixed seed";
}

TEST(FixedStep, AScriptThatNeverSleepsStillLetsTheFramesEndTheRun) {
    TempFolder data;
    data.write("script.txt", "i = 0;\nwhile (1) { i++; }\n");
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 10 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "");
}

TEST(FixedStep, TwoRunsDrawTheSamePictures) {
    // A square that moves and turns every 30 ms under a fade, with screenshots on the way and
    // every frame recorded.
    const std::string script =
        "scene color (0, 0, 0.4);\n"
        "h = load(\"square\");\n"
        "object h diffuse (1, 0.5, 0);\n"
        "object h active 1;\n"
        "scene fade (1, 1, 1, 1, -0.05);\n"
        "for (i = 0; i < 30; i++) {\n"
        "    object h position (sin(time / 200) * 40, 0, 150);\n"
        "    object h rotation (0, 0, time / 10);\n"
        "    scene fade;\n"
        "    if (i % 10 == 5) scene save;\n"
        "    sleep 30;\n"
        "}\n"
        "scene stop;\n";
    std::vector<std::vector<uint8_t>> shots[2], frames[2];
    for (int run = 0; run < 2; ++run) {
        TempFolder data;
        data.write("square.obj", square);
        data.write("script.txt", script);
        std::string output;
        EXPECT_EQ(runProgram("--batch --step 20 --frames 1000 --record " + data.path() + "frames --data " + data.path(),
                             output),
                  0);
        EXPECT_EQ(output, "");
        for (int n = 1; n <= 3; ++n) shots[run].push_back(pixelsOf(data.path() + "screen" + std::to_string(n) + ".png"));
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(data.path() + "frames"))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) frames[run].push_back(pixelsOf(name));
    }
    for (int n = 0; n < 3; ++n) {
        ASSERT_FALSE(shots[0][n].empty()) << "screenshot " << n + 1;
        EXPECT_TRUE(shots[0][n] == shots[1][n]) << "screenshot " << n + 1;
    }
    EXPECT_FALSE(shots[0][0] == shots[0][1]) << "the square moved and the fade went on";
    ASSERT_GT(frames[0].size(), 40u) << "30 rounds of 30 ms at 20 ms a frame";
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t n = 0; n < frames[0].size(); ++n) EXPECT_TRUE(frames[0][n] == frames[1][n]) << "frame " << n + 1;
}

// Under the fixed step a script that waits only for results (loads, news, queries) is
// answered within the frame: the clock does not move, and the first frame already shows the
// scene as the script left it at its first sleep.
TEST_F(EngineTest, TheFirstFrameShowsTheScriptsSetUp) {
    tessary::clock::useFixedStep(20);
    data.write("square.obj", square);
    data.write("script.txt",
               "scene color (0, 0, 1);\n"
               "h = load(\"square\");\n"
               "l = new cLight(-1);\n"
               "for (i = 0; i < 5; i++) k = status keystate(0);\n"
               "print time;\n"
               "scene color (1, 0, 0);\n"
               "sleep 1000;\n");
    ::testing::internal::CaptureStderr();
    startEngine();
    runFrames(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessary: script print: 0.000000\n")
        << "seven results answered, and the clock has not moved";
    const auto pixel = presentedPixel(10, 10);
    EXPECT_EQ(pixel[0], 255) << "red: the colour the script set last before its sleep";
    EXPECT_EQ(pixel[2], 0);
}
