// Recording and checking end to end: --record writes one numbered PNG per rendered frame,
// --check reports a script's errors without a display, and bad options change nothing.
#include <filesystem>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;
namespace fs = std::filesystem;

namespace {

// The names of the files in a folder, sorted.
std::vector<std::string> filesIn(const std::string &folder) {
    std::vector<std::string> names;
    // With the error code overload a folder that cannot be opened gives an empty list instead of
    // an exception, so a missing folder shows up as a failed comparison in the test.
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified. Sorting lets the tests compare with literal lists, and the
    // zero-padded frame names then stand in frame order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Record, WritesOneNumberedFramePerRenderedFrameIntoAFolderItMakes) {
    TempFolder data;
    data.write("script.txt", "scene color (0, 0.5, 0);\n");
    // Neither "out" nor "out/frames" exists yet, so the program has to create both levels.
    const std::string frames = data.path() + "out/frames";
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 5 --record " + frames + " --data " + data.path(), output), 0);
    EXPECT_EQ(output, "");
    // The exact list pins the numbering from 1 and rules out a sixth or a stray file.
    EXPECT_EQ(filesIn(frames), (std::vector<std::string>{"frame000001.png", "frame000002.png", "frame000003.png",
                                                         "frame000004.png", "frame000005.png"}));
    const Colour last = pixelOfImage(frames + "/frame000005.png", 600, 400);
    EXPECT_EQ(last.g, 128) << "the frame as presented";
}

TEST(Record, AFrameThatCannotBeWrittenStopsTheRecordingAndKeepsTheEarlierOnes) {
    // Files are limited to 100 KB: the plain first frames fit, a screen full of noise does not.
    TempFolder data;
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\n"
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
    // A fixed seed gives the same noise on every run. The top byte is used because the low bits of
    // such a generator repeat quickly; noise hardly compresses, which pushes the PNG over the
    // limit.
    uint32_t state = 1;
    saveBitmap(makeBitmap(256, 256, 24, [&](int, int) {
                   state = state * 1103515245u + 12345u;
                   const uint8_t v = uint8_t(state >> 24);
                   return Colour{v, uint8_t(v * 7), uint8_t(v * 13), 255};
               }),
               data.path() + "noise.png");
    // The object stays off during the sleep, 100 ms or five steps of 20 ms, so the first frames
    // are plain and the later ones of the twelve show the noise.
    data.write("script.txt",
               "h = load(\"square\");\n"
               "object h texture load(\"noise\");\n"
               "object h position (0, 0, 20);\n"
               "object h diffuse (1, 1, 1);\n"
               "sleep 100;\n"
               "object h active 1;\n");
    const std::string frames = data.path() + "frames";
    std::string output;
    // Ignoring XFSZ, which exec preserves, turns a write past the limit into an error the program
    // can report; by default the signal would kill it. The exec also makes the status from pclose
    // the program's own.
    const std::string command = "sh -c 'ulimit -f 100; trap \"\" XFSZ; exec " + std::string(TESSARY_PROGRAM) +
                                " --batch --step 20 --frames 12 --record " + frames + " --data " + data.path() +
                                "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << "the run goes on without the recording";
    const std::vector<std::string> written = filesIn(frames);
    ASSERT_FALSE(written.empty());
    ASSERT_LT(written.size(), 12u);
    // The expected name is the first number not on disk: with 5 files written it is "frame", five
    // zeros, then 6. A partial file left behind would be counted as written and shift this name by
    // one.
    const std::string failed = "frame" + std::string(6 - std::to_string(written.size() + 1).size(), '0') +
                               std::to_string(written.size() + 1) + ".png";
    EXPECT_EQ(output, "tessary: cannot write " + frames + "/" + failed + ": File too large; recording stopped\n");
    for (const std::string &name : written) EXPECT_EQ(pixelOfImage(frames + "/" + name, 600, 400).b, 0) << name;
}

TEST(Record, BadStepsAndFoldersChangeNothing) {
    TempFolder data;
    data.write("script.txt", "scene save;\n");
    // A plain file used as a parent folder makes creating "file/frames" fail with "Not a
    // directory".
    data.write("file", "");
    struct Row {
        std::string arguments, message;
    };
    const Row rows[] = {
        {"--step 0", "tessary: --step needs a decimal number of milliseconds above 0, such as 16.667, not '0'\n"},
        {"--step -20", "tessary: --step needs a decimal number of milliseconds above 0, such as 16.667, not '-20'\n"},
        {"--step fast", "tessary: --step needs a decimal number of milliseconds above 0, such as 16.667, not 'fast'\n"},
        {"--record " + data.path() + "file/frames",
         "tessary: cannot create the folder '" + data.path() + "file/frames': Not a directory\n"},
    };
    for (const Row &row : rows) {
        std::string output;
        EXPECT_EQ(runProgram("--batch --frames 3 " + row.arguments + " --data " + data.path(), output), 2) << row.arguments;
        EXPECT_TRUE(output.starts_with(row.message + "usage: tessary")) << output;
        // The script's "scene save" would have added a screenshot, so the unchanged list also
        // shows that the script never ran.
        EXPECT_EQ(filesIn(data.path()), (std::vector<std::string>{"file", "script.txt"})) << "nothing written";
    }
}

TEST(Check, ReportsEveryErrorWithItsLineWithoutADisplay) {
    TempFolder data;
    std::string script = "x = 1;\ny = ;\n";
    for (int i = 3; i < 40; ++i) script += "x = x + " + std::to_string(i) + ";\n";
    script += "z = 2 $ 3;\nfunction f(a) { }\nf();\n";
    data.write("script.txt", script);
    std::string output;
    EXPECT_EQ(runProgram("--check --data " + data.path(), output, "env -u DISPLAY"), 1);
    // Three errors in line order show that checking goes on after a syntax error and still reaches
    // the argument count.
    EXPECT_EQ(output,
              "script.txt:2: syntax error: unexpected ';', expected an expression\n"
              "script.txt:40: syntax error: unexpected character '$'\n"
              "script.txt:42: wrong number of arguments in call to 'f' (0 instead of 1)\n");
    // This script is valid and would print 1 if it ran, so the empty output shows that checking
    // does not execute it.
    data.write("script.txt", "x = 1;\nprint x;\n");
    EXPECT_EQ(runProgram("--check --data " + data.path(), output, "env -u DISPLAY"), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(filesIn(data.path()), std::vector<std::string>{"script.txt"});
}

TEST(Check, TheDemoAndEveryExampleAreClean) {
    const fs::path source = fs::path(TEST_SOURCE_DIR) / "..";
    std::vector<fs::path> folders{source / "Data"};
    // Every entry here is taken as a data folder, so a new example is covered without a change,
    // and a loose file would be checked as a folder too.
    for (const auto &entry : fs::directory_iterator(source / "examples")) folders.push_back(entry.path());
    for (const fs::path &folder : folders) {
        std::string output;
        EXPECT_EQ(runProgram("--check --data " + folder.string(), output, "env -u DISPLAY"), 0) << folder;
        EXPECT_EQ(output, "") << folder;
    }
}
