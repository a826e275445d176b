// The bundled demo's tour runs cleanly in batch mode on the fixed-step clock, so that its four
// screenshots fall on the same frames on every run, and each shows the classes of the tour at
// work: probes that fail when the sky box, a shadow, the water, the fire, the flare, the
// chrome ball's cube map, the baked light maps, the glow or the bloom stop drawing.
#include <filesystem>

#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

int brightness(const Colour &c) { return c.r + c.g + c.b; }

// The tour, run to its fourth screenshot, once for every test below.
class DemoTour : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data = new TempFolder;
        for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../Data"))
            if (entry.path().filename().string().rfind("screen", 0) != 0)
                std::filesystem::copy(entry.path(), data->path() + entry.path().filename().string());
        // The tour starts once the scene has loaded, 40 frames in; the script saves the fourth
        // screenshot 13.3 s (800 frames) later, at its first look after that.
        status = runProgram("--batch --step 16.667 --frames 850 --data " + data->path(), output);
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    static std::string shot(int n) { return data->path() + "screen" + std::to_string(n) + ".png"; }

    static TempFolder *data;
    static int status;
    static std::string output;
};

TempFolder *DemoTour::data = nullptr;
int DemoTour::status = -1;
std::string DemoTour::output;

}  // namespace

TEST_F(DemoTour, RunsWithoutAMessageAndSavesFourScreenshots) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(std::filesystem::exists(shot(n))) << "screen" << n;
    EXPECT_FALSE(std::filesystem::exists(shot(5)));
}
