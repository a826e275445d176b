// The bundled demo's tour runs cleanly in batch mode on the fixed-step clock, so that its four
// screenshots fall on the same frames on every run, and each shows the classes of the tour at
// work: probes that fail when the sky box, the shadows, the water, the fire, its flare, the
// chrome ball's cube map, the baked light maps or the glow stop drawing. The places were read
// off the screenshots (1200 x 800, y from the bottom); the test runs the tour in a window of
// half that size, a quarter of the pixels to draw, and halves them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "gl_fixture.h"
#include "resources/image_decode.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

int brightness(const Colour &c) { return c.r + c.g + c.b; }

// One screenshot of the tour, taken in the half-size window and read at full-size places.
struct TourShot {
    tessary::Image image;

    Colour at(int fullX, int fullY) const {
        const int x = fullX / 2, y = fullY / 2;
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {0, 0, 0, 0};
        const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
        return {p[0], p[1], p[2], 255};
    }
    // The brightest and the darkest pixel of the box (x0, y0) .. (x1, y1), as r + g + b.
    std::pair<int, int> range(int x0, int y0, int x1, int y1) const {
        int brightest = 0, darkest = 3 * 255;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                brightest = std::max(brightest, brightness(at(x, y)));
                darkest = std::min(darkest, brightness(at(x, y)));
            }
        return {brightest, darkest};
    }
};

// The tour, run once to its fourth screenshot for every test below.
class DemoTour : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TempFolder data;
        for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/../Data"))
            if (entry.path().filename().string().rfind("screen", 0) != 0)
                std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
        data.write("script.txt", "scene size (600, 400);\n" + data.read("script.txt"));
        // The scene loads within the first frame, where the tour starts; the script saves the
        // fourth screenshot 13.3 s (800 frames) later, at its first look after that.
        status = runProgram("--batch --step 16.667 --frames 850 --data " + data.path(), output);
        for (int n = 1; n <= 5; ++n) {
            const std::string path = data.path() + "screen" + std::to_string(n) + ".png";
            FILE *file = std::fopen(path.c_str(), "rb");
            if (!file) continue;
            tessary::decodeImage(file, tessary::maxImageSide, shots[n - 1].image);
            std::fclose(file);
        }
    }

    static int status;
    static std::string output;
    static TourShot shots[5];
};

int DemoTour::status = -1;
std::string DemoTour::output;
TourShot DemoTour::shots[5];

}  // namespace

TEST_F(DemoTour, RunsWithoutAMessageAndSavesFourScreenshots) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "") << "no message of any kind";
    for (int n = 0; n < 4; ++n) EXPECT_EQ(shots[n].image.width, 600) << "screen" << n + 1;
    EXPECT_EQ(shots[4].image.width, 0) << "four screenshots only";
}

// The first screenshot: the courtyard from the start of the tour.
TEST_F(DemoTour, TheCourtyardLiesUnderTheSunsetWithItsShadowsWaterFireAndLamp) {
    const TourShot &shot = shots[0];
    const Colour sky = shot.at(600, 760);
    EXPECT_GT(sky.r, 180) << "the sky box's sunset glows at the top, not the black background";
    EXPECT_GT(sky.r, sky.b + 60);
    const Colour shadow = shot.at(1072, 283), lit = shot.at(1084, 207);
    EXPECT_LT(brightness(shadow), brightness(lit) * 7 / 10) << "the torus's shadow on the floor";
    EXPECT_GT(shadow.b, shadow.g) << "in the shade's blue";
    EXPECT_GT(lit.r, lit.b + 30) << "the floor beside it in the warm sun";
    const Colour water = shot.at(300, 239);
    EXPECT_GT(water.b, water.r + 40) << "the pool's deep blue";
    EXPECT_GT(brightness(shot.at(666, 507)), 700) << "the fire burns white-hot in the brazier";
    const Colour lamp = shot.at(229, 454);
    EXPECT_GT(lamp.r, 240) << "the lamp in the corner glows yellow";
    EXPECT_GT(lamp.g, 180);
}

// The second: over the pool, where the drops in its middle spread in rings.
TEST_F(DemoTour, ThePoolRipples) {
    const TourShot &shot = shots[1];
    const Colour water = shot.at(600, 200);
    EXPECT_GT(water.b, water.r + 40) << "the pool's deep blue";
    // A ring's crest catches the sky's light beside the trough before it; a still pool's
    // texture and light vary by about 45 over this box.
    const auto [brightest, darkest] = shot.range(580, 312, 700, 336);
    EXPECT_GT(brightest - darkest, 100) << "the ripples' crest and trough";
}

// The third: the corner, lit by its baked light maps alone, and the lamp that lit the bake.
TEST_F(DemoTour, TheCornerShowsItsBakedLightAndTheLampGlows) {
    const TourShot &shot = shots[2];
    const Colour nearLamp = shot.at(880, 519), awayFromLamp = shot.at(560, 499);
    EXPECT_GT(brightness(nearLamp), 2 * brightness(awayFromLamp)) << "the back wall beside the lamp";
    EXPECT_GT(nearLamp.r, nearLamp.b + 30) << "in the lamp's warm light";
    const Colour floorNearLamp = shot.at(800, 279), floorInCorner = shot.at(350, 293);
    EXPECT_GT(brightness(floorNearLamp), 2 * brightness(floorInCorner)) << "the dais under the lamp";
    // Drawn alone the lamp is orange, its colour times its light map; the glow adds the light
    // map blurred, which turns it yellow.
    const Colour lamp = shot.at(745, 384);
    EXPECT_GT(lamp.r, 240);
    EXPECT_GT(lamp.g, 180) << "the glow over the lamp";
}

// The fourth: behind the fire, looking back at the torus and the chrome ball.
TEST_F(DemoTour, TheFireBurnsUnderItsFlareAndTheChromeBallReflectsTheSky) {
    const TourShot &shot = shots[3];
    const int sky = brightness(shot.at(400, 599));
    EXPECT_GT(brightness(shot.at(630, 454)), 700) << "the fire";
    EXPECT_GT(brightness(shot.at(660, 483)), sky + 100) << "the flare's glare beside the flames";
    // The ball's cube map starts grey; rendered from its centre it shows the dusk sky above.
    const Colour ball = shot.at(825, 509);
    EXPECT_GT(ball.b, ball.r + 30) << "the sky in the chrome ball";
}
