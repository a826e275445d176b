// Every example runs cleanly in batch mode from a copy of its folder: no message of any kind,
// the files it writes, and, where a row has them, probes of its pictures.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

int brightness(const Colour &c) { return c.r + c.g + c.b; }

// The effects at night: the sky stays dark, as the blur's feedback and the bloom must not add
// up frame after frame.
void probeEffects(const std::string &data) {
    for (const int x : {100, 600, 1100}) {
        const Colour sky = pixelOfImage(data + "screen1.png", x, 750);
        EXPECT_LT(brightness(sky), 3 * 80) << "the sky at x " << x;
    }
}

void probeWater(const std::string &data) {
    const std::string shot = data + "screen1.png";
    const Colour sky = pixelOfImage(shot, 600, 780);
    EXPECT_GT(sky.b, 180) << "the sky box's blue at the top";
    EXPECT_GT(sky.b, sky.r + 40);
    const Colour lake = pixelOfImage(shot, 500, 250);
    EXPECT_LT(lake.r, 80) << "the lake's deep teal below the horizon";
    EXPECT_GT(lake.g, lake.r + 15);
    const Colour pool = pixelOfImage(shot, 1000, 360);
    EXPECT_GT(pool.g, 150) << "the pool's pale tiles";
    EXPECT_GT(pool.b, pool.r + 60);
}

// The room before and after its bake: colour bled from the walls onto the floor and the box's
// contact shadow, where the floor was one flat colour before.
void probeBaking(const std::string &data) {
    // Probes (y from the bottom): the floor beside the box, in the open, by the red wall and
    // by the green wall.
    const std::string before = data + "screen1.png", after = data + "screen2.png";
    const int probes[4][2] = {{360, 130}, {800, 130}, {150, 80}, {1050, 80}};
    for (const auto &p : probes) {
        const Colour flat = pixelOfImage(before, p[0], p[1]);
        EXPECT_EQ(flat.r, 204) << "unbaked, the floor shows its colour everywhere: " << p[0];
        EXPECT_EQ(flat.b, 184) << p[0];
    }
    const Colour shadow = pixelOfImage(after, 360, 130), open = pixelOfImage(after, 800, 130);
    const Colour red = pixelOfImage(after, 150, 80), green = pixelOfImage(after, 1050, 80);
    EXPECT_LT(brightness(shadow) * 3, brightness(open) * 2) << "the box's contact shadow";
    EXPECT_GT(red.r, red.g + 40) << "red bled from the left wall";
    EXPECT_GT(green.g, green.r + 30) << "green bled from the right wall";
    const Colour panel = pixelOfImage(after, 600, 760);
    EXPECT_EQ(brightness(panel), 3 * 255) << "the unlit panel keeps its own colour";
}

struct Example {
    const char *name;                        // folder under examples/
    const char *run;                         // clock and frames
    bool bakes;                              // its light maps and mesh files are made by the run
    std::vector<std::string> written;        // files the run leaves in the folder
    void (*probe)(const std::string &data);  // checks of the files written, or null
};

const Example examples[] = {
    {"particles", "--frames 30", false, {}, nullptr},
    // 80 frames take the script through its set-up into its loop, with the animator,
    // scrolling, texture animation and both renders on.
    {"animation", "--frames 80", false, {}, nullptr},
    {"shadows", "--step 20 --frames 60", false, {"screen1.png"}, nullptr},
    // The script saves its screenshot once 3 s have passed: after frame 73 of 50 ms each, not
    // 180 of 16.7 ms. Frames, not seconds, let a feedback add up: by frame 70 a bloom of the
    // finished frame has brightened the sky past the probes.
    {"effects", "--step 50 --frames 74", false, {"screen1.png"}, probeEffects},
    // Ripples on the fixed-step clock are the same on every run; the screenshot comes at 2 s.
    {"water", "--step 20 --frames 120", false, {"screen1.png"}, probeWater},
    {"baking", "--step 20 --frames 40", true,
     {"room.gfx", "box.gfx", "room_00_lite.png", "room_50_lite.png", "box_00_lite.png", "screen2.png"}, probeBaking},
};

// Test names and failure messages show the example by its name.
void PrintTo(const Example &example, std::ostream *out) { *out << example.name; }

class ExampleTest : public ::testing::TestWithParam<Example> {};

}  // namespace

TEST_P(ExampleTest, RunsCleanlyInBatchMode) {
    const Example &example = GetParam();
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/" + example.name)) {
        const std::string name = entry.path().filename().string();
        const bool baked = entry.path().extension() == ".gfx" || name.find("_lite") != std::string::npos;
        if (name.rfind("screen", 0) != 0 && !(example.bakes && baked))
            std::filesystem::copy(entry.path(), data.path() + name);
    }
    std::string output;
    EXPECT_EQ(runProgram(std::string("--batch ") + example.run + " --data " + data.path(), output), 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    bool wroteAll = true;
    for (const std::string &name : example.written) {
        const bool exists = std::filesystem::exists(data.path() + name);
        EXPECT_TRUE(exists) << name;
        wroteAll = wroteAll && exists;
    }
    if (example.probe && wroteAll) example.probe(data.path());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, ::testing::ValuesIn(examples),
                         [](const ::testing::TestParamInfo<Example> &info) { return std::string(info.param.name); });
