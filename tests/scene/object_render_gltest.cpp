// Objects drawn for real: visibility, transparency, lighting, culling and the texture paths,
// checked by pixel probes at the window's centre (and edges where it matters).
#include <array>
#include <string>

#include "command_helper.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "resources/test_images.h"
#include "scene/mesh_builders.h"
#include "scene/mesh_file.h"
#include "scene/object.h"
#include "test_meshes.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Drives the engine through its script commands and judges the result by the colour of presented
// pixels. A test puts meshes and images into the data folder, starts the engine, loads and shows
// an object, then alternates commands with probes. Settings stay in force from one probe to the
// next, so each expectation builds on the commands before it and their order matters. Files have
// to be in the folder before the command that loads them, and a frame has to run before a changed
// setting can be seen.
class RenderTest : public EngineTest {
protected:
    // Loads an object and shows it at script z, white and unlit.
    int show(const char *name, float z) {
        const int slot = send(*e, kindLoad, name).result;
        objectCommand(slot, "position", {0, 0, z});
        objectCommand(slot, "diffuse", {1, 1, 1});
        objectCommand(slot, "active", {1});
        return slot;
    }
    // The slot goes in front of the values, as object commands take it first. The array leaves
    // room for four values; those not given are sent as 0. The assertion ends only this helper, so
    // the calling test carries on after a refused command.
    void objectCommand(int slot, const char *name, std::initializer_list<float> a = {}) {
        float args[5] = {float(slot)};
        int i = 1;
        for (float v : a) args[i++] = v;
        int32_t result;
        ASSERT_TRUE(dispatch(*e, 1, name, args, result)) << name;
    }
    std::array<uint8_t, 4> centre() {
        runFrames(1);
        return presentedPixel(e->windowWidth / 2, e->windowHeight / 2);
    }
    // The tolerance of 3 absorbs rounding in blending and lighting. Alpha is not compared.
    void expectColour(const std::array<uint8_t, 4> &pixel, int r, int g, int b, const char *what) {
        EXPECT_NEAR(pixel[0], r, 3) << what;
        EXPECT_NEAR(pixel[1], g, 3) << what;
        EXPECT_NEAR(pixel[2], b, 3) << what;
    }
    // The picture is saved with 24 bits, so the colour's alpha is not stored. The file is written
    // first and then loaded by its bare name, which needs a started engine; the result is the
    // texture index that other commands take.
    int texture(const char *name, Colour colour) {
        writeSolidImage(data.path() + name + ".png", 64, 64, 24, colour);
        return send(*e, kindLoad, name).result;
    }
};

}  // namespace

TEST_F(RenderTest, AnUnlitObjectShowsItsColourWhereItIsSeen) {
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    // At distance 40 the view reaches about 34.6 to either side (1.73 at distance 2), so all four
    // corners at 50 lie outside it while the square fills the window. A visibility test that
    // looked for corners in view would wrongly drop it.
    const int slot = show("square", 40);
    objectCommand(slot, "diffuse", {1, 0, 0});
    expectColour(centre(), 255, 0, 0, "in front of the camera; its triangles cross every plane");
    objectCommand(slot, "position", {0, 0, -40});
    expectColour(centre(), 0, 0, 255, "behind the camera");
    // Back in front of the camera, so that only the inactive state can hide it in the next probe.
    objectCommand(slot, "position", {0, 0, 40});
    objectCommand(slot, "active", {0});
    expectColour(centre(), 0, 0, 255, "inactive");
}

TEST_F(RenderTest, TransparencyMovesSetsToTheSecondPass) {
    // Two groups: the left and the right half of the screen's middle.
    data.write("halves.obj",
               "v -40 -20 0\nv 0 -20 0\nv 0 20 0\nv -40 20 0\nf 1 2 3\nf 1 3 4\n"
               "v 0 -20 0\nv 40 -20 0\nv 40 20 0\nv 0 20 0\nf 5 6 7\nf 5 7 8\n");
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("halves", 40);
    objectCommand(slot, "diffuse", {1, 0, 0});
    auto left = [&] { return presentedPixel(500, 400); };
    auto right = [&] { return presentedPixel(700, 400); };

    // The values are group, face set and alpha: the right half is group 1. Half of red over blue
    // gives about (128, 0, 127), while group 0 keeps its own alpha.
    objectCommand(slot, "matcola", {1, 0, 0.5f});
    runFrames(1);
    expectColour(left(), 255, 0, 0, "the other set stays opaque");
    expectColour(right(), 128, 0, 127, "half red over the blue clear colour");

    objectCommand(slot, "matcola", {0, 0, 0});
    runFrames(1);
    expectColour(left(), 0, 0, 255, "diffuse alpha 0 is never drawn");

    // The left set still has alpha 0 from the step before, so seeing it half red shows that the
    // object's blend value decides here.
    objectCommand(slot, "blend", {0.5f});
    runFrames(1);
    expectColour(left(), 128, 0, 127, "blend moves every set");
    objectCommand(slot, "blend", {1});
    runFrames(1);
    expectColour(left(), 255, 0, 0, "still in the second pass, drawn opaque");
}

TEST_F(RenderTest, LightingBrightensTheSideFacingTheLight) {
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("square", 40);
    objectCommand(slot, "lighted", {1});
    send(*e, kindNew, "cLight", {-1});
    send(*e, 6, "active", {0, 1});
    // Lighting is per vertex: a far light meets every corner of the square head-on.
    send(*e, 6, "position", {0, 0, 0, -1000});
    // The light stands behind the camera and shines on the side the camera sees. From 1040 away a
    // corner is only about 4 degrees off the normal, a factor of 0.998; a light at the camera, 40
    // away, would leave the corners about half lit.
    const auto front = centre();
    send(*e, 6, "position", {0, 0, 0, 1000});
    const auto behind = centre();
    EXPECT_GT(front[0], 250) << "lit head-on";
    EXPECT_LT(behind[0], 60) << "ambient only";
    EXPECT_EQ(behind[0], behind[2]) << "the grey of the ambient light, not the blue clear colour";
    objectCommand(slot, "lighted", {0});
    objectCommand(slot, "diffuse", {0.5f, 0.5f, 0.5f});
    expectColour(centre(), 128, 128, 128, "unlit: the material colour itself");
}

TEST_F(RenderTest, TheCullingTestDropsBackFacesEvenWithoutFaceCulling) {
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("square", 40);
    objectCommand(slot, "cull", {0});  // already counter-clockwise: GL culling and the test off
    objectCommand(slot, "rotation", {0, 180, 0});
    expectColour(centre(), 255, 255, 255, "seen from behind with nothing culled");
    // GL face culling is still off from the cull command above, so only the facing test can make
    // the square vanish.
    objectCommand(slot, "test", {1});
    objectCommand(slot, "update");
    expectColour(centre(), 0, 0, 255, "the facing test drops it");
}

TEST_F(RenderTest, TruncatedBoxesDecideVisibility) {
    // Every coordinate lies strictly between -1 and 1: the box shrinks to the object's origin.
    data.write("chip.obj", squareObj(0.9f));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("chip", 2);
    // At distance 2 the left frustum plane lies at x = -1.73; pixel 100 sees x = -1.44.
    objectCommand(slot, "position", {-1.8f, 0, 2});
    // The mesh now spans x = -2.7 to -0.9 and would cover pixel 100. Its box is the single point
    // -1.8, beyond the plane at -1.73, so the object is dropped.
    runFrames(1);
    expectColour(presentedPixel(100, 400), 0, 0, 255, "origin outside: not drawn although the mesh would show");
    // The point -1.6 lies inside the plane at -1.73, so the same mesh is drawn.
    objectCommand(slot, "position", {-1.6f, 0, 2});
    runFrames(1);
    expectColour(presentedPixel(100, 400), 255, 255, 255, "origin inside: drawn");
}

TEST_F(RenderTest, TextureCoordinatesPlaceEachQuarterOfThePicture) {
    // Four quarters of four colours (y from the bottom of the picture): wrong, swapped or
    // flipped coordinates put a colour in the wrong corner.
    data.write("square.obj", squareObj(50));
    saveBitmap(makeBitmap(64, 64, 24,
                          [](int x, int y) {
                              // The first index is the row, counted from the bottom. Point (10,
                              // 40) gives quarters[1][0], the blue of the upper left.
                              const Colour quarters[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                                             {{0, 0, 255, 255}, {255, 255, 0, 255}}};
                              return quarters[y / 32][x / 32];
                          }),
               data.path() + "quarters.png");
    startEngine();
    const int slot = show("square", 200);  // 348 pixels wide, centred
    objectCommand(slot, "texture", {float(send(*e, kindLoad, "quarters").result)});
    runFrames(1);
    // Probe rows count from the bottom of the window. Each probe is 90 pixels from the centre
    // (600, 400) in both directions, near the middle of its quarter and well away from the
    // filtered seams between colours.
    expectColour(presentedPixel(510, 310), 255, 0, 0, "lower left");
    expectColour(presentedPixel(690, 310), 0, 255, 0, "lower right");
    expectColour(presentedPixel(510, 490), 0, 0, 255, "upper left");
    expectColour(presentedPixel(690, 490), 255, 255, 0, "upper right");
}

TEST_F(RenderTest, StereoDrawsEachEyeIntoItsHalfOfTheWindow) {
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("square", 200);
    objectCommand(slot, "diffuse", {1, 0, 0});
    e->stereo = true;
    e->stereoEyeAngle = 0;
    e->stereoEyeOffset = 25;
    // The halves are centred on x = 300 and 900. The left eye's square spans about 257 to 429, the
    // right eye's 771 to 943. Without the offset they would end at 386 and start at 814, so 405
    // and 795 prove the shift; with the eyes swapped, 200 and 1000 would be red.
    runFrames(1);
    // Each half shows the square at half its width, 172 pixels, around the half's centre;
    // the eye 25 to the left (left half) sees it 43 pixels right of there, the other eye
    // 43 pixels left.
    expectColour(presentedPixel(405, 400), 255, 0, 0, "left eye: the square's right edge");
    expectColour(presentedPixel(200, 400), 0, 0, 255, "left eye: where the other eye sees it");
    expectColour(presentedPixel(795, 400), 255, 0, 0, "right eye: the square's left edge");
    expectColour(presentedPixel(1000, 400), 0, 0, 255, "right eye: where the other eye sees it");
    expectColour(presentedPixel(600, 400), 0, 0, 255, "between the halves");
}

TEST_F(RenderTest, BaseTextureWithALightMapAddsOrModulates) {
    data.write("square.obj", squareObj(50));
    startEngine();
    const int slot = show("square", 40);
    const int base = texture("base", {200, 100, 50, 255});
    const int lightMap = texture("shade", {128, 128, 128, 255});
    objectCommand(slot, "texture", {float(base)});
    expectColour(centre(), 200, 100, 50, "base texture");
    // The last value picks the layer: 2 is the light map, 1 the sphere map used in the next test.
    // Adding gives 200 + 128, clamped to 255, then 228 and 178.
    objectCommand(slot, "deftex", {float(lightMap), 2});
    expectColour(centre(), 255, 228, 178, "light map added to the base");
    // Modulating multiplies by 128 / 255, so 200, 100 and 50 become about 100, 50 and 25.
    objectCommand(slot, "lmmode", {1});
    expectColour(centre(), 100, 50, 25, "light map modulating the base");
}

TEST_F(RenderTest, EnvironmentAndCubeMaps) {
    data.write("square.obj", squareObj(50));
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        writeSolidImage(data.path() + "CUBEMAP" + face + ".png", 64, 64, 24, {0, 80, 0, 255});
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("square", 40);
    objectCommand(slot, "texture", {float(texture("base", {100, 0, 0, 255}))});
    objectCommand(slot, "deftex", {float(texture("sky", {0, 0, 100, 255})), 1});
    expectColour(centre(), 100, 0, 100, "sphere map added");
    // Red times blue has a zero factor in each channel, so the product is black. The blue clear
    // colour tells this apart from an object that was not drawn.
    objectCommand(slot, "envmode", {0});
    expectColour(centre(), 0, 0, 0, "sphere map modulated");
    objectCommand(slot, "envmode", {1});
    send(*e, kindScene, "cubemap");
    ASSERT_NE(e->cubeMapTexture, 0);
    // Each map owns one channel: red is the base, green the cube map, and the missing blue shows
    // that the sphere map no longer contributes.
    expectColour(centre(), 100, 80, 0, "the cube map takes the sphere map's place");
}

TEST_F(RenderTest, Dot3AndEmbossPathsDrawWithTheBuiltInPrograms) {
    // Face sets whose material names textures come from an engine mesh file.
    auto writeMesh = [this](const char *name) {
        cObject source(*engine);
        addGroup(source, makeGroup({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}, {0, 1, 2, 0, 2, 3}));
        source.groups[0].texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The material name leads the loader to the picture and to its companions, name_NORMAL.png
        // and name_BUMP.png, which select the path under test.
        source.groups[0].faceSets[0].textureName = name;
        computeNormals(source);
        std::string path = data.path() + name + ".gfx";
        ASSERT_TRUE(writeMeshFile(source, path));
    };
    startEngine();
    // Without these programs the probes below would not exercise the intended paths, so the test
    // stops here.
    ASSERT_NE(e->dot3Program, -1);
    ASSERT_NE(e->embossProgram, -1);
    send(*e, kindScene, "color", {0, 0, 1});
    writeMesh("wall");
    writeSolidImage(data.path() + "wall.png", 64, 64, 24, {200, 150, 100, 255});
    // As a normal, 128 decodes to about 0 and 255 to 1: every texel points straight out of the
    // surface.
    writeSolidImage(data.path() + "wall_NORMAL.png", 64, 64, 24, {128, 128, 255, 255});
    writeMesh("brick");
    writeSolidImage(data.path() + "brick.png", 64, 64, 24, {200, 150, 100, 255});
    // A height map that rises from left to right.
    saveBitmap(makeBitmap(64, 64, 8, [](int x, int) { return Colour{uint8_t(x * 4), 0, 0, 255}; }),
               data.path() + "brick_BUMP.png");

    send(*e, kindNew, "cLight", {-1});
    send(*e, 6, "active", {0, 1});
    send(*e, 6, "position", {0, 0, 0, -1000});  // far: head-on at every vertex
    const int wall = show("wall", 40);
    ASSERT_NE(e->table.objects.at(wall)->groups[0].faceSets[0].normalMap, 0);
    expectColour(centre(), 200, 150, 100, "flat normal map lit head-on: the base colour");
    // This path adds no ambient light, so the wall goes fully black where the plain lighting test
    // kept a grey.
    send(*e, 6, "position", {0, 0, 0, 1000});
    expectColour(centre(), 0, 0, 0, "lit from behind: dark");

    // Both objects stand at the same place, so the wall has to go before the brick can be probed.
    objectCommand(wall, "active", {0});
    const int brick = show("brick", 40);
    ASSERT_NE(e->table.objects.at(brick)->groups[0].faceSets[0].bumpTexture, 0);
    objectCommand(brick, "bumplevel", {0.3f});
    // The emboss pass leaves half intensity plus the height here less the height a step
    // towards the light; the colour pass doubles it. The slope faces a light on the left.
    send(*e, 6, "position", {0, -1000, 0, -1000});
    const auto facing = centre();
    send(*e, 6, "position", {0, 1000, 0, -1000});
    const auto away = centre();
    // For a height difference of 0.1, the facing slope gives 2 * (0.5 + 0.1) = 1.2 and red 200
    // becomes 240; the other slope gives 0.8 and 160. Green then differs by 180 - 120 = 60.
    EXPECT_GT(facing[0], 220) << "the slope facing the light is brighter than the base colour";
    EXPECT_LT(away[0], 180) << "the slope turned away is darker";
    EXPECT_GT(facing[1], away[1] + 40);
    EXPECT_LT(std::max(facing[2], away[2]), 160) << "the brick, not the blue clear colour";
}

TEST_F(RenderTest, FogBlendsDistantObjectsIntoTheFogColour) {
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    // Fog runs from 20 to 60, so the square at 40 is (40 - 20) / (60 - 20) = 0.5 of the way in.
    // The fog takes the scene colour, which mixes red with blue in equal parts.
    send(*e, kindScene, "fogrange", {20, 60});
    const int slot = show("square", 40);
    objectCommand(slot, "diffuse", {1, 0, 0});
    expectColour(centre(), 128, 0, 127, "halfway into the fog");
    objectCommand(slot, "fog", {0});
    expectColour(centre(), 255, 0, 0, "an object out of the fog");
}

TEST_F(RenderTest, TheFirstTextureOfAFolderWithoutAFontIsDrawn) {
    data.write("square.obj", squareObj(50));
    startEngine();
    // A font normally takes texture index 0. Without one, the first texture loaded must still not
    // land on the index that stands for no texture.
    ASSERT_EQ(e->fontTexture, 0) << "no font in the folder";
    const int slot = show("square", 40);
    const int red = texture("red", {255, 0, 0, 255});
    EXPECT_NE(red, 0) << "index 0 means no texture";
    objectCommand(slot, "texture", {float(red)});
    expectColour(centre(), 255, 0, 0, "the white square takes the texture's colour");
}

TEST_F(RenderTest, FixedObjectsStayDrawnWhereverTheCameraGoes) {
    // Fixed 1 keeps the object's offset from the eye, fixed 2 places it in eye coordinates:
    // either way the square stays in front of the camera, facing it.
    data.write("square.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int slot = show("square", 100);
    objectCommand(slot, "diffuse", {1, 0, 0});
    struct Row {
        float fixedMode;
        float position[3], rotation[3];
    };
    // An ordinary object at z = 100 would be behind a camera at z = 300. The fixed 1 rows leave
    // the camera unturned, because that mode keeps only the offset and a turn would move the
    // square out of the middle. Fixed 2 ignores the whole view, so its last row turns the camera
    // as well.
    const Row rows[] = {
        {1, {0, 0, 300}, {0, 0, 0}},
        {1, {-200, 50, -400}, {0, 0, 0}},
        {2, {0, 0, 300}, {0, 0, 0}},
        {2, {-200, 50, -400}, {20, 120, 0}},
    };
    for (const Row &row : rows) {
        objectCommand(slot, "fixed", {row.fixedMode});
        send(*e, kindScene, "position", {row.position[0], row.position[1], row.position[2]});
        send(*e, kindScene, "rotation", {row.rotation[0], row.rotation[1], row.rotation[2]});
        expectColour(centre(), 255, 0, 0, ("fixed " + std::to_string(int(row.fixedMode))).c_str());
    }
}
