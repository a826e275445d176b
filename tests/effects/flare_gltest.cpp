// Lens flares drawn for real in the transparent pass, checked by pixel probes (see
// effect_scene.h). At 20 ms a frame every frame takes one fade step.
#include "effects/effect_scene.h"
#include "effects/flare.h"

#include <vector>

#include "resources/test_images.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

class FlareTest : public EffectsTest {
protected:
    // A free, red, white-textured flare with a square of half size `size` at script (x, y, z).
    int flare(float x, float y, float z, float size) {
        const int n = send(*e, kindNew, "cFlare", {-1}).result;
        command(kindFlare, "position", float(n), {x, y, z});
        command(kindFlare, "size", float(n), {size});
        command(kindFlare, "color", float(n), {1, 0, 0, 1});
        command(kindFlare, "texture", float(n), {float(white)});
        command(kindFlare, "active", float(n), {1});
        return n;
    }
    int redAtCentre() { return at(centreX, centreY)[0]; }
};

}  // namespace

TEST_F(FlareTest, AFreeFlareInViewDrawsItsSquare) {
    const int n = flare(0, 0, 100, 10);  // 69 pixels to each side
    command(kindFlare, "test", float(n), {1});
    frame();
    expectColour(at(centreX, centreY), 255, 0, 0, "the square");
    expectColour(at(centreX + 60, centreY - 60), 255, 0, 0, "near its corner");
    expectColour(at(centreX + 80, centreY), 0, 0, 0, "outside it");
    EXPECT_EQ(e->trianglesDrawn, 2);
}

TEST_F(FlareTest, CoveredInModeTwoItFadesOutStepByStep) {
    flare(0, 0, 100, 10);
    std::vector<int> levels;
    for (int i = 0; i < 13; ++i) {
        frame();
        levels.push_back(redAtCentre());
    }
    EXPECT_EQ(levels[0], 0) << "level 0: not drawn; the first step is due 10 ms after creation";
    EXPECT_NEAR(levels[1], 25, 2) << "one step a frame";
    EXPECT_NEAR(levels[5], 125, 2);
    EXPECT_NEAR(levels[10], 250, 2);
    EXPECT_EQ(levels[12], 255) << "fully in";
    square(0, 0, 50, 20, 0, 0, 1);  // a blue square in front of it
    for (const int expected : {250, 225, 200, 175}) {
        frame();
        expectColour(at(centreX, centreY), expected, 0, 255, "fading out over the square");
    }
    for (int i = 0; i < 12; ++i) frame();
    expectColour(at(centreX, centreY), 0, 0, 255, "gone");
}

TEST_F(FlareTest, OutsideTheFrustumItDrawsNothingUnlessItTestsNothing) {
    // Centred just right of the view, with a square that reaches into it (x 946 and on).
    const int n = flare(100, 0, 100, 50);
    command(kindFlare, "test", float(n), {1});
    frame();
    expectColour(at(1100, centreY), 0, 0, 0, "culled");
    EXPECT_EQ(e->trianglesDrawn, 0);
    command(kindFlare, "test", float(n), {0});
    frame();
    expectColour(at(1100, centreY), 255, 0, 0, "mode 0 is never culled");
}

TEST_F(FlareTest, SetOneDrawsItsDiscsAlongTheLineThroughTheCentre) {
    // At (0.5, 0.5) in normalized device coordinates: distance 0.707, intensity 0.493.
    const int n = flare(43.30f, 28.87f, 100, 0);
    command(kindFlare, "test", float(n), {0});
    command(kindFlare, "color", float(n), {1, 1, 1, 1});
    command(kindFlare, "lens", float(n), {1, 0, 32, 1});
    command(kindFlare, "set", float(n), {1});
    frame();
    // The disc at k = 1.4, centre (0.7, 0.7), colour (0.3, 0.3, 0.8) at alpha 0.246.
    expectColour(at(1020, 680), 19, 19, 50, "the disc beyond the flare");
    // The disc at k = -0.4, centre (-0.2, -0.2), colour (0.3, 0.8, 0.8), over the rim of its
    // neighbour at k = -0.7.
    const Pixel opposite = at(480, 320);
    EXPECT_GT(opposite[1], 45) << "on the far side of the centre";
    EXPECT_GT(opposite[1], opposite[0]);
    expectColour(at(1020, 120), 0, 0, 0, "off the line");
    expectColour(at(180, 680), 0, 0, 0, "off the line");
    command(kindFlare, "set", float(n), {6});
    frame();
    expectColour(at(1020, 680), 0, 0, 0, "set 6 has no discs");
}

TEST_F(FlareTest, TheVeilTintsTheWholeScreen) {
    const int n = flare(0, 0, 100, 0);
    command(kindFlare, "test", float(n), {0});
    command(kindFlare, "lens", float(n), {0.5f, 1, 6, 0});
    command(kindFlare, "set", float(n), {6});
    frame();
    // At the centre the intensity is 1.2 x 0.5: red at alpha 0.6.
    expectColour(at(20, 20), 153, 0, 0, "a corner");
}

TEST_F(FlareTest, APointBehindTheEyeDrawsNoLensPattern) {
    // A dark floor strip from 100 in front of the eye (script z 100) to 100 behind it, and a
    // sky that any veil would brighten.
    data.write("strip.obj", "v -20 -10 -100\nv 20 -10 -100\nv 20 -10 100\nv -20 -10 100\nf 1 3 2\nf 1 4 3\n");
    send(*e, kindScene, "color", {0.1f, 0.2f, 0.3f});
    const int strip = send(*e, kindLoad, "strip").result;
    object(strip, "diffuse", {0.25f, 0.25f, 0.25f});
    object(strip, "active", {1});
    // A free flare that tests nothing, and one on the strip's far corner (behind the eye)
    // that tests depth: veils only, no squares.
    const int free = flare(30, 20, -100, 0);
    command(kindFlare, "test", float(free), {0});
    const int attached = send(*e, kindNew, "cFlare", {float(strip)}).result;
    command(kindFlare, "add", float(attached), {float(strip), 0, 2});
    command(kindFlare, "test", float(attached), {1});
    command(kindFlare, "active", float(attached), {1});
    for (const int n : {free, attached}) {
        command(kindFlare, "color", float(n), {1, 1, 1, 1});
        command(kindFlare, "set", float(n), {6});
    }
    command(kindFlare, "lens", float(free), {1, 1, 6, 1});
    command(kindFlare, "lens", float(attached), {0.5f, 1, 6, 1});
    frame();
    expectColour(at(1100, 700), 26, 51, 77, "the sky: both points are behind the eye");
    expectColour(at(centreX, 100), 64, 64, 64, "the strip");
    // In front of the eye each veils the screen: the free one at (0.35, 0.35) in normalized
    // device coordinates with intensity 0.71, the attached one at (0.23, -0.17) with 0.46.
    command(kindFlare, "position", float(free), {30, 20, 100});
    frame();
    expectColour(at(1100, 700), 26 + 181, 51 + 181, 255, "the free flare's veil");
    command(kindFlare, "position", float(free), {30, 20, -100});
    command(kindFlare, "offset", float(attached), {0, 0, 0, -200});
    frame();
    expectColour(at(1100, 700), 26 + 116, 51 + 116, 77 + 116, "the attached flare's veil");
}

TEST_F(FlareTest, AFlareShowsItsImageUprightAsParticlesAndObjectsDo) {
    // Red in the image's top half, green in its right half, over a blue sky that the additive
    // flare and particle add to.
    saveBitmap(makeBitmap(64, 64, 24,
                          [](int x, int y) {
                              return Colour{uint8_t(y >= 32 ? 255 : 0), uint8_t(x >= 32 ? 255 : 0), 0, 255};
                          }),
               data.path() + "quarters.png");
    const float quarters = float(send(*e, kindLoad, "quarters").result);
    send(*e, kindScene, "color", {0, 0, 0.4f});
    // Side by side at distance 100, 69 pixels to each side of their centres (x 254, 600, 946).
    const int slot = square(-50, 0, 100, 10, 1, 1, 1);
    object(slot, "texture", {quarters});
    constexpr uint8_t kindParticle = 4;
    const int emitter = send(*e, kindNew, "cParticle", {-1}).result;
    command(kindParticle, "total", float(emitter), {1});
    command(kindParticle, "dead", float(emitter), {0});
    command(kindParticle, "rgb2", float(emitter), {1, 1, 1});
    command(kindParticle, "position", float(emitter), {0, 0, 100});
    command(kindParticle, "texture", float(emitter), {quarters});
    command(kindParticle, "active", float(emitter), {1});
    const int n = send(*e, kindNew, "cFlare", {-1}).result;
    command(kindFlare, "position", float(n), {50, 0, 100});
    command(kindFlare, "size", float(n), {10});
    command(kindFlare, "test", float(n), {1});
    command(kindFlare, "texture", float(n), {quarters});
    command(kindFlare, "active", float(n), {1});
    frame();
    frame();  // the particle is born in the first frame and drawn from the second
    struct Centre {
        const char *what;
        int x, sky;
    };
    for (const Centre c : {Centre{"the object", 254, 0}, Centre{"the particle", 600, 102}, Centre{"the flare", 946, 102}}) {
        SCOPED_TRACE(c.what);
        expectColour(at(c.x - 35, centreY + 35), 255, 0, c.sky, "top left: red");
        expectColour(at(c.x + 35, centreY + 35), 255, 255, c.sky, "top right: yellow");
        expectColour(at(c.x - 35, centreY - 35), 0, 0, c.sky, "bottom left: dark");
        expectColour(at(c.x + 35, centreY - 35), 0, 255, c.sky, "bottom right: green");
    }
}
