// Every class at once: the composition scene of tests/scenes/compose (made by
// tools/make_compose_data) runs in this process on the fixed-step clock, 40 ms a frame, with all
// sixteen script classes live, and its four screenshots are probed: mono, after the two screens'
// subjects changed colour, in stereo, and after a `scene size` change. Each probe holds what one
// class shows on its own (flat unlit colours, a shade that halves them) where the classes meet:
// shadows on water and on a CSG, a CSG behind a wall, two renders to texture, particles before and
// behind a card, a flare behind a shadowed card, blur, bloom and glow on a coloured sky, a CSG of a
// baked box.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/input.h"
#include "gl_fixture.h"
#include "platform/platform.h"
#include "resources/image_decode.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

struct Rgb {
    int r, g, b;
};

// One screenshot and how it was taken: the camera at the origin looks along the script's +z with a
// 60-degree field of view; a stereo eye draws the same projection into half the width (its sideways
// step, under two pixels here, is left out).
struct Shot {
    const char *what;
    int number;  // screenN.png
    int width, height;
    bool stereo;
};

const Shot shots[] = {
    {"mono", 1, 1200, 800, false},
    {"subjects recoloured", 2, 1200, 800, false},
    {"stereo", 3, 1200, 800, true},
    {"after scene size", 4, 800, 600, false},
};

class Picture {
public:
    Picture(const std::string &path, const Shot &shot) : shot(shot) {
        if (FILE *file = std::fopen(path.c_str(), "rb")) {
            decodeImage(file, maxImageSide, image);
            std::fclose(file);
        }
    }
    bool read() const { return image.width == shot.width && image.height == shot.height; }
    int eyes() const { return shot.stereo ? 2 : 1; }
    // The pixel that shows script point (x, y, z), y from the bottom, in eye 0 or 1.
    std::array<int, 2> place(float x, float y, float z, int eye) const {
        const float focal = shot.height * 0.5f / std::tan(30 * 3.14159265f / 180);
        float px = shot.width * 0.5f + focal * x / z;
        if (shot.stereo) px = px * 0.5f + eye * shot.width * 0.5f;
        return {int(std::lround(px)), int(std::lround(shot.height * 0.5f + focal * y / z))};
    }
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {-1, -1, -1};
        const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * image.channels];
        return {p[0], p[1], p[2]};
    }
    Rgb at(float x, float y, float z, int eye) const {
        const auto [px, py] = place(x, y, z, eye);
        return at(px, py);
    }

    const Shot &shot;
    Image image;
};

bool near(const Rgb &a, const Rgb &b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string text(const Rgb &c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The byte an unlit object shows for a diffuse value; the scene's shade (black at alpha 0.5)
// halves it.
constexpr int byte(float v) { return int(v * 255 + 0.5f); }
constexpr Rgb sky{40, 70, 120};

// A point of flat colour: what the classes that meet there show on their own. The sky is half
// opaque over the blur's picture of the frame before, so whatever adds its colour over the sky
// settles at the sky plus twice that colour.
struct FlatProbe {
    const char *what;
    float x, y, z;  // script coordinates of a point of the surface that shows
    Rgb colour;
    int firstShot = 1, lastShot = 4;  // the screenshots it holds in
};

const FlatProbe flatProbes[] = {
    {"the sky box's colour, left", -230, -20, 300, sky},
    {"the sky box's colour, low", -200, -140, 300, sky},
    {"screen A shows its camera's subject", -140, 80, 300, {byte(0.59f), byte(0.51f), byte(0.12f)}, 1, 1},
    {"screen B shows its camera's subject", -60, 80, 300, {byte(0.55f), byte(0.12f), byte(0.47f)}, 1, 1},
    {"screen A shows its subject recoloured", -140, 80, 300, {byte(0.12f), byte(0.51f), byte(0.59f)}, 2},
    {"screen B shows its subject recoloured", -60, 80, 300, {byte(0.63f), byte(0.35f), byte(0.08f)}, 2},
    {"the CSG's hole: the red box's inside", 60, -50, 185, {byte(0.63f), 0, 0}},
    {"the CSG's green box beside the hole", 82, -70, 185, {0, byte(0.63f), 0}},
    {"a shadow on the CSG result", 85, -35, 185, {0, byte(0.63f) / 2, 0}},
    {"the wall before the CSG hides it", 80, -50, 150, {byte(0.47f), byte(0.47f), byte(0.47f)}},
    {"a shadow on the water", -96, -70, 246, {byte(0.12f) / 2, byte(0.43f) / 2, byte(0.55f) / 2}},
    {"the water's ridge above its flat far edge", -90, -64, 290, {byte(0.12f), byte(0.43f), byte(0.55f)}},
    {"the fluid's ridge above its flat far edge", 20, -62, 260, {byte(0.08f), byte(0.55f), byte(0.43f)}},
    {"the flare in the open adds its colour", 200, 150, 600, {sky.r + 2 * 77, sky.g + 2 * 77, sky.b}},
    {"the flare behind the shadowed card is hidden", 60, 50, 300, {byte(0.59f) / 2, byte(0.59f) / 2, byte(0.24f) / 2}},
    {"a particle before the card adds its colour", 130, 30, 250, {byte(0.39f) + 51, byte(0.39f), byte(0.39f) + 51}},
    {"a particle behind the card is hidden by it", 205, 30, 350, {byte(0.39f), byte(0.39f), byte(0.39f)}},
    {"a particle behind the card shows beside it", 216, 30, 350, {sky.r + 2 * 51, sky.g, sky.b + 2 * 51}},
    {"the blue box beside the baked box's bite", 20, -10, 230, {byte(0.16f), byte(0.16f), byte(0.67f)}},
};

// Probes of the effects whose colours spread: a test of the picture in one eye.
struct EffectProbe {
    const char *what;
    std::function<bool(const Picture &, int eye)> holds;
};

int brightness(const Rgb &c) { return c.r + c.g + c.b; }

// The ball's trail: pixels of its row between the sky's colour and the ball's, bluer than they are
// green as both are (the ball's own edges give at most one such pixel each).
int trailPixels(const Picture &picture, int eye) {
    const int y = picture.place(0, 150, 300, eye)[1];
    const int from = picture.shot.stereo ? eye * picture.shot.width / 2 : 0;
    const int to = picture.shot.stereo ? from + picture.shot.width / 2 : picture.shot.width;
    int count = 0;
    for (int x = from; x < to; ++x) {
        const Rgb c = picture.at(x, y);
        count += c.r >= sky.r + 12 && c.r <= 140 - 12 && c.b >= 20 + 12 && c.b <= sky.b - 12 && c.b >= c.g + 15;
    }
    return count;
}

const EffectProbe effectProbes[] = {
    {"the glow of the light-mapped card spreads beside it",
     [](const Picture &p, int eye) { return p.at(-22, 110, 300, eye).r >= sky.r + 40; }},
    {"the bloom of the white card spreads beside it",
     [](const Picture &p, int eye) { return brightness(p.at(82, 110, 300, eye)) >= brightness(sky) + 100; }},
    {"the moving ball leaves the blur's trail", [](const Picture &p, int eye) { return trailPixels(p, eye) >= 4; }},
    // Unbaked, the lit panel is grey 74: the scene's ambient 0.2 (51) and 0.1 of the light at
    // 0.886 (23). Baked, it is twice its light map (here a dark 0.28) times that.
    {"the baked panel shows its light map",
     [](const Picture &p, int eye) {
         const Rgb c = p.at(-190, 20, 300, eye);
         return c.r == c.g && c.g == c.b && c.r >= 30 && c.r <= 60;
     }},
    // The baked box's inside, where it bit the blue box: neither the blue box nor the sky.
    {"the baked box still carves the blue box",
     [](const Picture &p, int eye) {
         const Rgb c = p.at(0, -10, 230, eye);
         return brightness(c) < 3 * 100 && c.b < 100;
     }},
};

class CompositionTest : public EngineTest {
protected:
    void SetUp() override {
        clock::useFixedStep(40);
        for (const auto &entry : std::filesystem::directory_iterator(std::string(TEST_SOURCE_DIR) + "/scenes/compose"))
            std::filesystem::copy(entry.path(), data.path() + entry.path().filename().string());
    }
    // Runs the script to its end, 40 ms a frame; stereo is switched on by its key for the frames
    // drawn from 1.72 s to 2.08 s.
    void runScene() {
        startEngine();
        runFrames(43);
        toggleStereo();
        runFrames(10);
        toggleStereo();
        runFrames(1000);  // until the script's `scene stop`
    }
    void toggleStereo() {
        e->running = true;
        windowProcedure(*e, {platform::MessageType::keyDown, uint32_t(e->keys.keyStereo), 0});
    }
};

}  // namespace

TEST_F(CompositionTest, EveryClassAtOnceShowsWhatEachShowsAlone) {
    runScene();
    for (const Shot &shot : shots) {
        const Picture picture(data.path() + "screen" + std::to_string(shot.number) + ".png", shot);
        ASSERT_TRUE(picture.read()) << shot.what;
        for (int eye = 0; eye < picture.eyes(); ++eye)
            for (const FlatProbe &probe : flatProbes) {
                if (shot.number < probe.firstShot || shot.number > probe.lastShot) continue;
                const Rgb seen = picture.at(probe.x, probe.y, probe.z, eye);
                EXPECT_TRUE(near(seen, probe.colour, 4)) << shot.what << ", eye " << eye << ": " << probe.what << ": "
                                                         << text(seen) << " instead of " << text(probe.colour);
            }
        for (int eye = 0; eye < picture.eyes(); ++eye)
            for (const EffectProbe &probe : effectProbes)
                EXPECT_TRUE(probe.holds(picture, eye)) << shot.what << ", eye " << eye << ": " << probe.what;
    }
}
