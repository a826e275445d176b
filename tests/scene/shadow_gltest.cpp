// Stencil shadows and CSG drawn for real, checked by pixel probes. The camera stands at the
// origin looking down the world's -z axis (script z is the negated world z); a world point
// (x, y, z) shows at pixel (600 + 692.8 x / -z, 400 + 692.8 y / -z) of the 1200 x 800 window.
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "command_helper.h"
#include "core/engine.h"
#include "core/gl.h"
#include "resources/test_images.h"
#include "scene/mesh_file.h"
#include "scene/object.h"
#include "scene/shadow.h"
#include "stepped_fixture.h"
#include "resources/test_images.h"
#include "test_meshes.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindObject = 1, kindLight = 6, kindShadow = 13, kindCsg = 14;

// A closed box around `centre` (mesh coordinates) with the given half sizes,
// counter-clockwise from outside.
std::string boxObj(std::array<float, 3> centre, std::array<float, 3> half) {
    // Corners 1..4: the -z square counter-clockwise from (-, -); 5..8: the same at +z.
    const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    std::string text;
    for (const auto &s : signs) {
        text += "v";
        for (int i = 0; i < 3; ++i) text += " " + std::to_string(centre[i] + s[i] * half[i]);
        text += "\n";
    }
    return text +
           // The reader numbers a group's vertices from its first face's first vertex.
           "f 1 5 8\nf 1 8 4\nf 5 6 7\nf 5 7 8\nf 2 1 4\nf 2 4 3\n"
           "f 6 2 3\nf 6 3 7\nf 8 7 3\nf 8 3 4\nf 1 2 6\nf 1 6 5\n";
}

std::string boxObj(float half) { return boxObj({0, 0, 0}, {half, half, half}); }

// A square of the given half size in the y = 0 plane, facing up.
std::string groundObj(float half) {
    const std::string h = std::to_string(half);
    return "v -" + h + " 0 " + h + "\nv " + h + " 0 " + h + "\nv " + h + " 0 -" + h + "\nv -" + h + " 0 -" + h +
           "\nf 1 2 3\nf 1 3 4\n";
}

// On the fixed-step clock: every frame is drawn at a known engine time.
class StencilTest : public SteppedEngineTest {
protected:
    // Texture index 0 means "no texture": the font image takes it, as in a real data folder.
    void SetUp() override {
        SteppedEngineTest::SetUp();
        writeSolidImage(data.path() + "FONT.png", 64, 64, 8, {0, 0, 0, 255});
        data.write("floor.obj", squareObj(400));
        data.write("box.obj", boxObj(10));
        data.write("card.obj", squareObj(10));
    }

    int32_t command(uint8_t kind, const char *name, std::initializer_list<float> numbers = {}) {
        const Sent sent = send(*e, kind, name, numbers);
        EXPECT_TRUE(sent.recognised) << name;
        return sent.result;
    }
    // Loads an object and shows it unlit at a script position in a grey or a colour.
    float show(const char *name, float x, float y, float z, Colour colour) {
        const float slot = float(command(kindLoad, name, {-1}));
        command(kindObject, "position", {slot, x, y, z});
        command(kindObject, "diffuse", {slot, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f});
        command(kindObject, "active", {slot, 1});
        return slot;
    }
    float freeLight(float x, float y, float z) {
        const float light = float(command(kindNew, "cLight", {-1}));
        command(kindLight, "active", {light, 1});
        command(kindLight, "position", {light, x, y, z});
        return light;
    }
    // A floor 100 units away, a white box 50 away and a light beside the camera: the box's
    // shadow covers the floor at world x = -50 on the row y = 0 and misses x = 50.
    void floorScene() {
        startEngine();
        floor = show("floor", 0, 0, 100, grey);
        box = show("box", 0, 0, 50, {255, 255, 255, 255});
        light = freeLight(15, 0, 20);
    }
    // A shadow in the colour (r, g, b, a), switched on.
    float newShadow(float placement, float mesh, std::array<float, 4> c) {
        const float shadow = float(command(kindNew, "cShadow", {placement, mesh}));
        command(kindShadow, "color", {shadow, c[0], c[1], c[2], c[3]});
        command(kindShadow, "active", {shadow});
        return shadow;
    }
    std::array<uint8_t, 4> pixel(int x, int y) { return presentedPixel(x, y); }
    // RGBA rows of a block of the presented frame, y counted from the bottom.
    std::vector<uint8_t> presentedBlock(int x, int y, int width, int height) {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glFinish();
        glReadBuffer(e->presentedFrameBuffer);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glReadBuffer(GL_BACK);
        return pixels;
    }
    void expectColour(const std::array<uint8_t, 4> &p, int r, int g, int b, const char *what) {
        EXPECT_NEAR(p[0], r, 3) << what;
        EXPECT_NEAR(p[1], g, 3) << what;
        EXPECT_NEAR(p[2], b, 3) << what;
    }
    void expectNoGLError() { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    static constexpr Colour grey{204, 204, 204, 255};
    float floor = -1, box = -1, light = -1;
    // Floor pixels (world x -50 and 50, y 0, z -100), and one above the shadow (y 50).
    static constexpr int shadowX = 254, litX = 946, row = 400, aboveRow = 746;
};

// Shade (0, 0, 1) at alpha 0.25 over the grey floor: 0.25 (0, 0, 255) + 0.75 (204, 204, 204).
constexpr int blueShade[3] = {153, 153, 217};
// Shade (1, 0, 0) at alpha 0.5: 0.5 (255, 0, 0) + 0.5 (204, 204, 204).
constexpr int redShade[3] = {230, 102, 102};

}  // namespace

TEST_F(StencilTest, TheShadeDarkensTheFloorOnlyInTheBoxsShadow) {
    floorScene();
    newShadow(box, -1, {0, 0, 1, 0.25f});  // -1: the box casts with its own mesh
    runFrames(1);
    expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], blueShade[2], "in the shadow");
    expectColour(pixel(litX, row), 204, 204, 204, "beside the box, away from the light");
    expectColour(pixel(shadowX, aboveRow), 204, 204, 204, "above the shadow");
    expectColour(pixel(600, row), 255, 255, 255, "the box itself");
    expectNoGLError();
}

// In a still scene (every update mark cleared) activation itself records the volume; after
// that it follows the box's update marks: a box moved aside casts elsewhere.
TEST_F(StencilTest, AShadowActivatedInAStillSceneIsDrawnAndFollowsItsObject) {
    floorScene();
    runFrames(1);  // clears every update mark
    newShadow(box, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], blueShade[2], "recorded in the next frame");
    command(kindObject, "position", {box, 0, 30, 50});
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "rebuilt for the moved box");
}

TEST_F(StencilTest, VolumeCountsFrontFacesOnly) {
    // The light level with the box on its left: the volume runs to the right in front of a
    // floor 200 away and casts nothing on it. Pixel 808 sees the floor at world x 60
    // through both walls of the volume.
    startEngine();
    show("floor", 0, 0, 200, grey);
    box = show("box", 0, 0, 50, {255, 255, 255, 255});
    freeLight(-40, 0, 50);
    const float shadow = newShadow(box, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    expectColour(pixel(808, row), 204, 204, 204, "the back wall counts the front wall away");
    command(kindShadow, "volume", {shadow, 1});
    runFrames(1);
    expectColour(pixel(808, row), blueShade[0], blueShade[1], blueShade[2], "front wall alone");
    expectNoGLError();
}

// The volume's sides and caps are recorded together: a new length or set of casting lights
// is recorded in the next frame, as a move of the object is.
TEST_F(StencilTest, LengthAndLightsTakeEffectInTheNextFrame) {
    floorScene();
    const float shadow = newShadow(box, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    command(kindShadow, "setlen", {shadow, 0});  // a volume without depth
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "length 0");
    command(kindShadow, "setlen", {shadow, 100});
    command(kindLight, "active", {light, 0});
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "the light is off");
    command(kindShadow, "nolight", {shadow, 1});
    runFrames(1);
    expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], blueShade[2], "lights that are off cast too");
}

TEST_F(StencilTest, TheShadeTakesTheColourOfTheHighestOccupiedSlot) {
    floorScene();
    newShadow(box, -1, {1, 0, 0, 0.5f});
    const float second = newShadow(box, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], blueShade[2], "slot 1's colour, once");
    EXPECT_EQ(command(kindDelete, "cShadow", {second}), 1);
    runFrames(1);
    expectColour(pixel(shadowX, row), redShade[0], redShade[1], redShade[2], "slot 0's colour");
}

TEST_F(StencilTest, AnOpenBorderEdgeIsASilhouetteEdge) {
    // A lone square facing the light: its four edges have no neighbour.
    floorScene();
    command(kindObject, "active", {box, 0});
    const float card = show("card", 0, 0, 50, {255, 255, 255, 255});
    newShadow(card, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    // World x -40 on the floor: inside the card's shadow (-51.7 .. 1.7), beside the card.
    expectColour(pixel(323, row), blueShade[0], blueShade[1], blueShade[2], "in the card's shadow");
    expectColour(pixel(litX, row), 204, 204, 204, "outside it");
}

// A slab 50 above the ground, 60 wide and 400 long, under a light 200 above its centre
// shades the ground within 275.9 of the centre along z (the top's outline seen from the
// light); at the eye's height of 20 its volume reaches 248.3 from the centre. The camera
// looks 30 degrees down and walks along z into the volume: the centre pixel sees the
// ground 34.6 ahead, row 680 142.3 ahead, and row 780, above the ground's far edge, the
// black clear colour.
TEST_F(StencilTest, TheShadowStaysWhenTheCameraWalksIntoTheVolume) {
    data.write("ground.obj", groundObj(400));
    data.write("slab.obj", boxObj({0, 0, 0}, {30, 5, 200}));
    startEngine();
    show("ground", 0, 0, 0, grey);
    const float slab = show("slab", 0, 50, 0, {255, 255, 255, 255});
    freeLight(0, 200, 0);
    const cShadow &shadow = *e->table.shadows.at(int(newShadow(slab, -1, {0, 0, 1, 0.25f})));
    command(kindScene, "rotation", {-30, 0, 0});
    struct Step {
        float z;
        bool inside, farRowShaded;
    };
    const Step steps[] = {{-300, false, true}, {-270, false, true}, {-230, true, true},
                          {-100, true, true},  {0, true, true},     {150, true, false}};
    for (const Step &step : steps) {
        command(kindScene, "position", {0, 20, step.z});
        runFrames(1);
        const std::string what =
            std::string(step.inside ? "eye inside" : "eye outside") + ", z " + std::to_string(int(step.z));
        expectColour(pixel(600, 400), blueShade[0], blueShade[1], blueShade[2], (what + ": under the slab").c_str());
        if (step.farRowShaded)
            expectColour(pixel(600, 680), blueShade[0], blueShade[1], blueShade[2], (what + ": further on").c_str());
        else
            expectColour(pixel(600, 680), 204, 204, 204, (what + ": beyond the shadow").c_str());
        expectColour(pixel(600, 780), 0, 0, 0, (what + ": above the ground").c_str());
        // Outside, the volume is counted in front of the scene and needs no caps.
        EXPECT_EQ(shadow.capsRecorded, step.inside) << what;
    }
    expectNoGLError();
}

// The volume is built where the object is drawn. The light and floor of floorScene; a box
// of half size 10 centred at world z -50 casts on the floor from world x -85 to 5 (its
// front-left and back-right edges as the light sees them); at half size 5 from -49 to -8.
TEST_F(StencilTest, TheVolumeFollowsTheObjectAsItIsDrawn) {
    data.write("offcentre.obj", boxObj({0, 0, -50}, {10, 10, 10}));
    floorScene();
    command(kindObject, "active", {box, 0});
    struct Case {
        const char *what, *mesh;
        float z;                    // script z of the object
        float matrix[4];            // the "matrix" command
        float shadedX[2], litX[2];  // world x on the floor
    };
    const Case cases[] = {
        {"a mesh modelled 50 in front of its origin", "offcentre", 0, {0, 1, 1, 1}, {-50, -70}, {40, 60}},
        {"a draw-time scale of one half", "box", 50, {1, 0.5f, 0.5f, 0.5f}, {-15, -40}, {-60, -75}},
        {"a mirroring draw-time scale", "box", 50, {1, -1, 1, 1}, {-50, -70}, {40, 60}},
    };
    for (const Case &c : cases) {
        const float object = show(c.mesh, 0, 0, c.z, {255, 255, 255, 255});
        const float shadow = newShadow(object, -1, {0, 0, 1, 0.25f});
        runFrames(1);
        command(kindObject, "matrix", {object, c.matrix[0], c.matrix[1], c.matrix[2], c.matrix[3]});
        runFrames(1);
        for (float x : c.shadedX)
            expectColour(pixel(int(600 + 6.928f * x), row), blueShade[0], blueShade[1], blueShade[2], c.what);
        for (float x : c.litX) expectColour(pixel(int(600 + 6.928f * x), row), 204, 204, 204, c.what);
        command(kindDelete, "cShadow", {shadow});
        command(kindDelete, "cObject", {object});
    }
    expectNoGLError();
}

// The bloom draws the scene again for its bright pass, shadows included, whether it draws off
// screen or in the back buffer. With one blur sample each pixel adds 0.3 x 0.3 (one sample in
// each direction) of its own 2 x (colour - 0.6): the lit grey floor blooms, the shade's red
// and green stay at the threshold.
TEST_F(StencilTest, TheBloomsSceneViewHasTheShadows) {
    floorScene();
    newShadow(box, -1, {0, 0, 1, 0.25f});
    constexpr uint8_t kindBloom = 11;
    for (const bool framebuffers : {true, false}) {
        SCOPED_TRACE(framebuffers ? "framebuffer objects" : "back buffer");
        e->framebufferObjects = framebuffers;
        command(kindNew, "cBloom");
        command(kindBloom, "settings", {0, 512, 1, 0});
        command(kindBloom, "color", {0, 0.6f, 0.6f, 0.6f, 1});
        command(kindBloom, "active", {0, 1});
        runFrames(1);
        // 204 + 0.09 x 2 x (204 - 153); the shade's blue 217 + 0.09 x 2 x (217 - 153).
        expectColour(pixel(litX, row), 213, 213, 213, "the lit floor blooms");
        expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], 228, "in the shadow only blue blooms");
        command(kindDelete, "cBloom");
    }
}

TEST_F(StencilTest, ShadowsOfMissingObjectsAndLightsDrawNothing) {
    data.write("empty.obj", "# no faces\n");
    floorScene();
    const float shadow = newShadow(box, -1, {0, 0, 1, 0.25f});
    const float empty = float(command(kindLoad, "empty", {-1}));
    newShadow(empty, -1, {0, 0, 1, 0.25f});
    runFrames(1);
    expectColour(pixel(shadowX, row), blueShade[0], blueShade[1], blueShade[2], "cast while the light exists");

    EXPECT_EQ(command(kindDelete, "cLight", {light}), 1);
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "the light is gone");

    freeLight(15, 0, 20);
    runFrames(1);
    EXPECT_EQ(command(kindDelete, "cObject", {box}), 1);
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "the box is gone");

    command(kindShadow, "defobj", {shadow, 150, 151});
    command(kindShadow, "defobj", {shadow, -7, 100000});
    command(kindShadow, "active", {shadow});
    command(kindShadow, "volume", {500, 1});
    command(kindShadow, "color", {-3, 1, 1, 1, 1});
    EXPECT_EQ(command(kindStatus, "cShadow", {400}), 0);
    EXPECT_EQ(command(kindDelete, "cShadow", {-2}), 0);
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "nothing to cast");
    expectNoGLError();
}

// Two overlapping boxes of half size 10: A (red) centred at world (-5, 0, -60), B (green)
// at (5, 0, -65), over a blue background. Pixel 600 sees both, 470 only A, 730 only B.
class CsgTest : public StencilTest {
protected:
    // A is the mesh meshA: "box", or "litbox", the box with a white light map.
    void boxes(const char *meshA = "box") {
        startEngine();
        writeLitBox();
        command(kindScene, "color", {0, 0, 1});
        a = show(meshA, -5, 0, 60, {255, 0, 0, 255});
        b = show("box", 5, 0, 65, {0, 255, 0, 255});
        // Drawn once as ordinary objects: culling keeps only the faces towards the eye.
        runFrames(1);
        csg = float(command(kindNew, "cCSG", {a, b}));
        command(kindCsg, "active", {csg});
    }
    // "litbox": the box as the light-map baker leaves it, an engine mesh file whose face set
    // carries light-map corners, drawn by a light-map pass and then a colour pass over it.
    void writeLitBox() {
        const float box = float(command(kindLoad, "box", {-1}));
        cObject &object = *e->table.objects.at(int(box));
        FaceSet &set = object.groups[0].faceSets[0];
        set.lightMapCorners.assign(12 * size_t(set.triangleCount), 0);
        for (size_t q = 3; q < set.lightMapCorners.size(); q += 4) set.lightMapCorners[q] = 1;
        std::string path = data.path() + "litbox.gfx";
        ASSERT_TRUE(writeMeshFile(object, path));
        command(kindDelete, "cObject", {box});
        writeSolidImage(data.path() + "litbox_00_LITE.png", 8, 8, 24, {255, 255, 255, 255});
    }
    void expectRow(std::array<int, 3> onlyA, std::array<int, 3> both, std::array<int, 3> onlyB, const char *what) {
        runFrames(1);
        expectColour(pixel(470, row), onlyA[0], onlyA[1], onlyA[2], what);
        expectColour(pixel(600, row), both[0], both[1], both[2], what);
        expectColour(pixel(730, row), onlyB[0], onlyB[1], onlyB[2], what);
    }
    float a = -1, b = -1, csg = -1;
    static constexpr std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
};

// A as a plain box, and light-mapped: each of its faces counts once, though drawn twice.
class CsgOperandTest : public CsgTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(CsgOperandTest, IntersectionAndCarving) {
    boxes(GetParam());
    const FaceSet &set = e->table.objects.at(int(a))->groups[0].faceSets[0];
    ASSERT_EQ(set.lightMap != 0 && !set.lightMapCorners.empty(), std::string(GetParam()) == "litbox");
    // The front of A and B in common is B's front face, inside A.
    expectRow(blue, green, blue, "intersection");
    command(kindCsg, "opmode", {csg, 0});
    // B with A carved out: where both are, the hole's back wall is A's back face.
    expectRow(blue, red, green, "B minus A");
    expectNoGLError();
}

INSTANTIATE_TEST_SUITE_P(PlainAndLightMapped, CsgOperandTest, ::testing::Values("box", "litbox"));

// A grey card at script (12, 0, 40) hides world x 2 to 22 at distance 40: pixels 635 to
// 981, in front of both boxes. Pixel 600 sees the combination beside it, 650 (A and B)
// and 730 (B alone) see the card.
TEST_F(CsgTest, ANearerObjectHidesTheCombination) {
    boxes();
    show("card", 12, 0, 40, grey);
    const std::array<int, 3> card{grey.r, grey.g, grey.b};
    expectRow(blue, green, card, "intersection");
    expectColour(pixel(650, row), card[0], card[1], card[2], "intersection");
    command(kindCsg, "opmode", {csg, 0});
    expectRow(blue, red, card, "B minus A");
    expectColour(pixel(650, row), card[0], card[1], card[2], "B minus A");
    expectNoGLError();
}

TEST_F(CsgTest, AShadowBehindTheOperandsLeavesTheIntersectionAlone) {
    // A card at world (-40, 0, -80) and a light at (-80, 0, -60) shade the floor 100 away
    // from world x -20 to 20, behind both boxes: pixels 470 and 730 see it there.
    boxes();
    show("floor", 0, 0, 100, grey);
    const float card = show("card", -40, 0, 80, grey);
    freeLight(-80, 0, 60);
    newShadow(card, -1, {0, 0, 1, 0.25f});
    expectRow({blueShade[0], blueShade[1], blueShade[2]}, green, {blueShade[0], blueShade[1], blueShade[2]},
              "the shadow's counts do not reach the combination");
    expectNoGLError();
}

TEST_F(CsgTest, AfterDeleteTheOperandsAreDrawnByTheOpaquePass) {
    boxes();
    expectRow(blue, green, blue, "intersection");
    EXPECT_EQ(command(kindDelete, "cCSG", {csg}), 1);
    command(kindObject, "active", {b, 1});  // the combination leaves B inactive
    expectRow(red, red, green, "both boxes, A in front");
}

// Both boxes stand on the ground, their bottoms in its plane and in each other's: A of half
// size 10 at script (-5, 10, 60), B 16 high at (5, 8, 65). The camera stands at (0, 40, 0)
// looking 30 degrees down. The pictures equal those with the ground 1 lower, and show:
// B's front face at (10, 8, 55) at pixel (709, 398); B minus A leaves a notch whose back
// wall, A's back face at (0, 8, 70), shows at (600, 466) and whose floor, the ground at
// (0, 0, 62), at (600, 366); A's front face alone at (-10, 10, 50) shows at (481, 388).
TEST_F(CsgTest, OperandsStandingOnTheGroundLookAsWhenLifted) {
    data.write("ground.obj", groundObj(400));
    data.write("low.obj", boxObj({0, 0, 0}, {10, 8, 10}));
    startEngine();
    command(kindScene, "color", {0, 0, 1});
    command(kindScene, "position", {0, 40, 0});
    command(kindScene, "rotation", {-30, 0, 0});
    const float ground = show("ground", 0, 0, 0, grey);
    a = show("box", -5, 10, 60, {255, 0, 0, 255});
    b = show("low", 5, 8, 65, {0, 255, 0, 255});
    csg = float(command(kindNew, "cCSG", {a, b}));
    command(kindCsg, "active", {csg});
    const std::array<int, 3> ground3{grey.r, grey.g, grey.b};
    struct Probe {
        int x, y;
        std::array<int, 3> colour;
    };
    struct Case {
        const char *what;
        float opmode;
        Probe probes[4];
    };
    const Case cases[] = {
        {"B minus A", 0, {{709, 398, green}, {600, 466, red}, {600, 366, ground3}, {481, 388, ground3}}},
        {"intersection", 1, {{709, 398, ground3}, {600, 398, green}, {600, 366, green}, {481, 388, ground3}}},
    };
    for (const Case &c : cases) {
        command(kindCsg, "opmode", {csg, c.opmode});
        std::vector<uint8_t> pictures[2];
        for (int lifted = 0; lifted < 2; ++lifted) {
            command(kindObject, "position", {ground, 0, -float(lifted), 0});
            runFrames(1);
            for (const Probe &p : c.probes)
                expectColour(pixel(p.x, p.y), p.colour[0], p.colour[1], p.colour[2], c.what);
            pictures[lifted] = presentedBlock(500, 300, 300, 250);
        }
        int differing = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) differing += std::abs(pictures[0][i] - pictures[1][i]) > 3;
        EXPECT_EQ(differing, 0) << c.what << ": standing and lifted";
    }
    expectNoGLError();
}

TEST_F(CsgTest, AnEmptyOperandSlotSkipsTheCombination) {
    boxes();
    expectRow(blue, green, blue, "intersection");
    EXPECT_EQ(command(kindDelete, "cObject", {b}), 1);
    expectRow(blue, blue, blue, "skipped; A stays an operand");
    command(kindCsg, "active", {-4});
    command(kindCsg, "object1", {300, 1});
    EXPECT_EQ(command(kindStatus, "cCSG", {300}), 0);
    expectNoGLError();
}

TEST_F(StencilTest, WithoutAStencilBufferShadowsAndCsgDrawNothing) {
    floorScene();
    newShadow(box, -1, {0, 0, 1, 0.25f});
    const float csg = float(command(kindNew, "cCSG", {box, floor}));
    command(kindCsg, "active", {csg});
    e->stencilBuffer = false;
    runFrames(1);
    expectColour(pixel(shadowX, row), 0, 0, 0, "the floor is an operand and the CSG draws nothing");
    command(kindDelete, "cCSG", {csg});
    runFrames(1);
    expectColour(pixel(shadowX, row), 204, 204, 204, "no shade");
    expectNoGLError();
}
