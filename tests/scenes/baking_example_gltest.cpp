// The light-map baking example runs cleanly in batch mode on the fixed-step clock, writes its
// light maps and mesh files, and its room looks baked afterwards: colour bled from the walls
// onto the floor and the box's contact shadow, where the floor was one flat colour before.
#include <filesystem>
#include <sstream>
#include <string>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

int brightness(const Colour &c) { return c.r + c.g + c.b; }

}  // namespace

TEST(BakingExample, BakesTheRoomAndWritesItsFiles) {
    TempFolder data;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../examples/baking")) {
        const std::string name = entry.path().filename().string();
        const bool written = name.rfind("screen", 0) == 0 || entry.path().extension() == ".gfx" || name.find("_lite") != std::string::npos;
        if (!written) std::filesystem::copy(entry.path(), data.path() + name);
    }
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 40 --data " + data.path(), output), 0);
    // Each of the two bakes says how far it is at every tenth, and nothing else is said.
    const std::string done = "tessary: baking light maps [##########] 100% (4920 of 4920 sample views)\n";
    std::string others;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tessary: baking light maps [", 0) != 0) others += line + "\n";
    EXPECT_EQ(others, "") << "no other message of any kind";
    EXPECT_NE(output.find(done), output.rfind(done)) << output;
    for (const char *name : {"room.gfx", "box.gfx", "room_0_0_lite.png", "room_5_0_lite.png", "box_0_0_lite.png"})
        EXPECT_TRUE(std::filesystem::exists(data.path() + name)) << name;

    // Probes (y from the bottom): the floor beside the box, in the open, by the red wall and
    // by the green wall.
    const std::string before = data.path() + "screen1.png", after = data.path() + "screen2.png";
    ASSERT_TRUE(std::filesystem::exists(after));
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
