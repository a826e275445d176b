// Texture graphics drawn for real on the fixed-step clock: texture animation and scrolling
// seen on screen, the planar render from its own camera, the cube-map render from the
// object's origin, and renders whose target, object or window will not do.
#include <algorithm>
#include <cstdlib>
#include <array>
#include <string>
#include <vector>

#include "command_helper.h"
#include "core/gl.h"
#include "effects/texgfx.h"
#include "resources/test_images.h"
#include "stepped_fixture.h"
#include "resources/texture.h"
#include "scene/object.h"
#include "test_meshes.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindTexgfx = 2;

using Rgb = std::array<int, 3>;

class TexgfxRenderTest : public SteppedEngineTest {
protected:
    void SetUp() override {
        SteppedEngineTest::SetUp();
        // Texture index 0 means "no texture"; the font image takes entry 1, as in a real data folder.
        writeSolidImage(data.path() + "FONT.png", 64, 64, 8, {0, 0, 0, 255});
    }

    // Loads an object, places it at script position (x, y, z), white, unlit, active.
    int show(const char *name, float x, float y, float z) {
        const int slot = send(*e, kindLoad, name).result;
        objectCommand(slot, "position", {x, y, z});
        objectCommand(slot, "diffuse", {1, 1, 1});
        objectCommand(slot, "active", {1});
        return slot;
    }
    void objectCommand(int slot, const char *name, std::initializer_list<float> a) { sendTo(*e, 1, slot, name, a); }
    void texgfx(int instance, const char *name, std::initializer_list<float> a = {}) {
        sendTo(*e, kindTexgfx, instance, name, a);
    }
    int texture(const char *name, Colour colour, int side = 64) {
        writeSolidImage(data.path() + name + ".png", side, side, 24, colour);
        return send(*e, kindLoad, name).result;
    }
    Rgb pixel(int x, int y) {
        const auto p = presentedPixel(x, y);
        return {p[0], p[1], p[2]};
    }
    Rgb centre() { return pixel(e->windowWidth / 2, e->windowHeight / 2); }
    // Texel (x, y) of level 0 of a texture entry, or of a face of a cube map.
    Rgb texel(int index, int x, int y, GLenum face = GL_TEXTURE_2D) {
        const TextureEntry &entry = e->textures[index];
        const GLenum target = face == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_ARB;
        std::vector<uint8_t> pixels(static_cast<size_t>(entry.width) * entry.height * 3);
        glBindTexture(target, entry.glName);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(face, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        const uint8_t *p = &pixels[(static_cast<size_t>(y) * entry.width + x) * 3];
        return {p[0], p[1], p[2]};
    }

    // The planar scene: a screen square in front of the main camera showing texture
    // `screenTexture`, and a red wall behind the main camera that only the render camera
    // sees, from 40 units in front of it.
    int planarScene(float wallHalf = 50) {
        data.write("screen.obj", squareObj(50));
        data.write("wall.obj", squareObj(wallHalf));
        startEngine();
        send(*e, kindScene, "color", {0, 0, 1});
        screenTexture = texture("blue", {0, 0, 255, 255});
        screen = show("screen", 0, 0, 40);
        objectCommand(screen, "texture", {static_cast<float>(screenTexture)});
        wall = show("wall", 0, 0, -40);
        objectCommand(wall, "diffuse", {1, 0, 0});
        const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(screen)}).result;
        texgfx(t, "position", {0, 0, -80});  // the render eye at world z 80, looking along -z
        return t;
    }

    int screen = -1, wall = -1, screenTexture = 0;
};

void expectRgb(const Rgb &actual, const Rgb &expected, const std::string &what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 3) << what << ", channel " << c;
}

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};

}  // namespace

TEST_F(TexgfxRenderTest, AnimationAlternatesTheColourOnTheObject) {
    data.write("square.obj", squareObj(50));
    startEngine();
    const int square = show("square", 0, 0, 40);
    const int redTexture = texture("red", {255, 0, 0, 255});
    const int greenTexture = texture("green", {0, 255, 0, 255});
    const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(square)}).result;
    texgfx(t, "addtex", {static_cast<float>(redTexture)});
    texgfx(t, "addtex", {static_cast<float>(greenTexture)});
    texgfx(t, "change", {100});
    texgfx(t, "active", {1});
    frameAt(5);
    expectRgb(centre(), white, "no texture before the first change");
    frameAt(20);
    expectRgb(centre(), red, "first entry");
    frameAt(120);
    expectRgb(centre(), red, "100 ms have not passed");
    frameAt(130);
    expectRgb(centre(), green, "second entry");
    frameAt(240);
    expectRgb(centre(), red, "the list starts again");
}

TEST_F(TexgfxRenderTest, ScrollingMovesTheTextureOnScreen) {
    data.write("square.obj", squareObj(50));
    saveBitmap(makeBitmap(64, 64, 24, [](int x, int) { return x < 32 ? Colour{0, 0, 0, 255} : Colour{255, 255, 255, 255}; }),
               data.path() + "stripes.png");
    startEngine();
    const int square = show("square", 0, 0, 40);
    objectCommand(square, "texture", {static_cast<float>(send(*e, kindLoad, "stripes").result)});
    const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(square)}).result;
    texgfx(t, "shift", {0.5f, 0, 50});
    texgfx(t, "active", {1});
    // The square fills the view: screen x 300 shows u 0.33, x 900 u 0.67.
    frameAt(5);
    expectRgb(pixel(300, 400), black, "left of the stripe edge");
    expectRgb(pixel(900, 400), white, "right of the stripe edge");
    frameAt(20);
    expectRgb(pixel(300, 400), white, "half a texture to the side");
    expectRgb(pixel(900, 400), black, "half a texture to the side");
    frameAt(70);
    expectRgb(pixel(300, 400), white, "50 ms have not passed");
    frameAt(71);
    expectRgb(pixel(300, 400), black, "a second shift");
}

TEST_F(TexgfxRenderTest, PlanarRenderShowsWhatItsCameraSees) {
    const int t = planarScene();
    texgfx(t, "reflect", {0, 0, -1});
    texgfx(t, "active", {1});
    const int filter = e->textureFilter;
    frameAt(5);
    expectRgb(centre(), blue, "the screen's own texture before the first render");
    frameAt(20);
    expectRgb(centre(), red, "the wall behind the main camera, seen through the screen");
    expectRgb(texel(screenTexture, 1, 1), red, "the whole target");
    // The render gave back what it changed.
    EXPECT_EQ(e->cameraTranslation.z, 0);
    EXPECT_EQ(e->windowWidth, 1200);
    EXPECT_EQ(e->windowHeight, 800);
    EXPECT_EQ(e->viewport[2], 1200);
    EXPECT_EQ(e->viewport[3], 800);
    EXPECT_EQ(e->fov, 60);
    EXPECT_EQ(e->textureFilter, filter);
    EXPECT_FALSE(e->flareModeDenied);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1200);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE_ARB) == e->multisample);
}

TEST_F(TexgfxRenderTest, EveryRenderSeenByTheMainViewUpdates) {
    // Two small screens in front of the main camera, green until rendered, and a red wall
    // behind it. Both render cameras stand at world z 80: the first looks away from the
    // scene and sees only the blue sky, the second looks back at the wall. The first render
    // sees neither screen; the second must still run.
    data.write("screen.obj", squareObj(10));
    data.write("wall.obj", squareObj(50));
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int wallSlot = show("wall", 0, 0, -40);
    objectCommand(wallSlot, "diffuse", {1, 0, 0});
    int targets[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = "green" + std::to_string(i);
        targets[i] = texture(name.c_str(), {0, 255, 0, 255});
        const int slot = show("screen", i == 0 ? -20 : 20, 0, 60);
        objectCommand(slot, "texture", {static_cast<float>(targets[i])});
        const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(slot)}).result;
        texgfx(t, "position", {0, 0, -80});
        texgfx(t, "angle", {0, i == 0 ? 180.0f : 0.0f, 0});
        texgfx(t, "reflect", {0, 0, -1});
        texgfx(t, "active", {1});
    }
    // The screens' centres at distance 60: x 369 and 831.
    frameAt(5);
    expectRgb(pixel(369, 400), green, "before the first render");
    expectRgb(pixel(831, 400), green, "before the first render");
    for (const int at : {20, 40}) {
        frameAt(at);
        expectRgb(pixel(369, 400), blue, "the first screen: the sky");
        expectRgb(pixel(831, 400), red, "the second screen: the wall");
        expectRgb(texel(targets[1], 32, 32), red, "the second target");
    }
}

TEST_F(TexgfxRenderTest, PlanarRenderKeepsItsPeriodAndFieldOfView) {
    const int t = planarScene(15);  // the wall fills the view only at a narrow field of view
    texgfx(t, "reflect", {100, 0, -1});
    texgfx(t, "active", {1});
    frameAt(5);
    frameAt(20);
    expectRgb(texel(screenTexture, 32, 32), red, "centre at 60 degrees");
    expectRgb(texel(screenTexture, 2, 32), blue, "the edge sees past the wall at 60 degrees");
    texgfx(t, "reflect", {100, 0, 20});
    frameAt(70);
    expectRgb(texel(screenTexture, 2, 32), blue, "no render before 100 ms");
    frameAt(120);
    expectRgb(texel(screenTexture, 2, 32), red, "20 degrees: the wall fills the view");
    EXPECT_EQ(e->fov, 60) << "the engine's field of view is given back";
}

TEST_F(TexgfxRenderTest, Target1003WritesEntry3) {
    const int t = planarScene();
    const int target = texture("white", {255, 255, 255, 255});
    ASSERT_EQ(screenTexture, 2);  // the font takes entry 1, entry 0 is never used
    ASSERT_EQ(target, 3);
    texgfx(t, "target", {1003});
    texgfx(t, "reflect", {0, 0, -1});
    texgfx(t, "active", {1});
    frameAt(5);
    frameAt(20);
    expectRgb(texel(3, 32, 32), red, "entry 3 holds the render");
    expectRgb(texel(2, 32, 32), blue, "the face set's own texture is left alone");
    expectRgb(centre(), blue, "and the screen shows it");
}

TEST_F(TexgfxRenderTest, CubeMapRenderSeesFromTheObjectsOriginWithoutTheObject) {
    // The mirror ball stands at world z -100 and is a white square 5 units in front of its
    // origin along -z; a green wall lies 40 further along -z, a red wall 40 along +z facing
    // back, a yellow one 40 along +x, a magenta floor 40 below. Without the ball, the -z face
    // sees green.
    data.write("ball.obj", squareObj(50, -5));
    data.write("greenwall.obj", squareObj(50));
    data.write("redwall.obj", squareObj(50, 0, true));
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        writeSolidImage(data.path() + "ball_CUBEMAP" + face + ".png", 64, 64, 24, {128, 128, 128, 255});
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    const int ball = show("ball", 0, 0, 100);
    const int cube = e->table.objects.at(ball)->cubeMap;
    ASSERT_NE(cube, 0);
    objectCommand(show("greenwall", 0, 0, 140), "diffuse", {0, 1, 0});
    objectCommand(show("redwall", 0, 0, 60), "diffuse", {1, 0, 0});
    const int side = show("greenwall", 40, 0, 100);  // turned to face -x, 40 along +x
    objectCommand(side, "rotation", {0, -90, 0});
    objectCommand(side, "diffuse", {1, 1, 0});
    const int floor = show("greenwall", 0, -40, 100);  // turned to face +y, 40 below
    objectCommand(floor, "rotation", {-90, 0, 0});
    objectCommand(floor, "diffuse", {1, 0, 1});
    const int filter = e->textureFilter;
    const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(ball)}).result;
    texgfx(t, "target", {999});
    texgfx(t, "reflect", {0, 0, -1});
    texgfx(t, "active", {1});
    frameAt(5);
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB), {128, 128, 128}, "before the render");
    frameAt(20);
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB), green, "-z: the ball left out");
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_POSITIVE_Z_ARB), red, "+z: the red wall");
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB), {255, 255, 0}, "+x: the yellow wall");
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB), blue, "-x: nothing there");
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y_ARB), {255, 0, 255}, "-y: the magenta floor");
    expectRgb(texel(cube, 32, 32, GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB), blue, "+y: nothing there");
    EXPECT_TRUE(e->table.objects.at(ball)->active);
    expectRgb(centre(), white, "the main view shows the ball again");
    EXPECT_EQ(e->textureFilter, filter) << "the filter mode is given back";
    EXPECT_EQ(e->fov, 60);
    EXPECT_EQ(e->windowWidth, 1200);
}

TEST_F(TexgfxRenderTest, TargetsLargerThanTheWindowAreRebuiltToFit) {
    const int t = planarScene();
    const int big = texture("big", {255, 255, 255, 255}, 256);
    texgfx(t, "target", {static_cast<float>(1000 + big)});
    texgfx(t, "reflect", {0, 0, -1});
    texgfx(t, "active", {1});
    frameAt(5);
    send(*e, kindScene, "size", {200, 150});  // the window shrinks under the render
    frameAt(20);
    EXPECT_EQ(e->textures[big].width, 128) << "rebuilt as large as a 200 x 150 window allows";
    expectRgb(texel(big, 100, 100), red, "and rendered");
    EXPECT_EQ(e->windowWidth, 200);
    EXPECT_EQ(e->windowHeight, 150);

    send(*e, kindScene, "size", {50, 40});  // below the smallest target: no render at all
    objectCommand(wall, "diffuse", {0, 1, 0});
    frameAt(40);
    EXPECT_EQ(e->textures[big].width, 128);
    expectRgb(texel(big, 100, 100), red, "the target keeps its last picture");
    EXPECT_EQ(e->windowWidth, 50);
}

TEST_F(TexgfxRenderTest, DeletedObjectsAndTexturesStopTheRender) {
    // A render draws the scene once more: the frame's triangle count tells whether one ran.
    const int t = planarScene();
    texgfx(t, "reflect", {0, 0, -1});
    texgfx(t, "active", {1});
    frameAt(5);
    const int sceneOnly = e->trianglesDrawn;
    frameAt(20);
    ASSERT_GT(e->trianglesDrawn, sceneOnly) << "a render ran";
    freeTexture(*e, screenTexture);
    frameAt(40);
    EXPECT_EQ(e->trianglesDrawn, sceneOnly) << "no render into a freed texture";
    EXPECT_FALSE(e->textures[screenTexture].loaded) << "nor is it rebuilt";
    send(*e, kindDelete, "cObject", {static_cast<float>(screen)});
    frameAt(60);
    EXPECT_EQ(e->trianglesDrawn, 0) << "nothing without the object";
}

// Drawn through a framebuffer object or in the back buffer and copied, the renders leave the
// same pictures in their targets: the planar one with its mipmaps made again, the cube map's
// six faces.
TEST_F(TexgfxRenderTest, FramebufferAndBackBufferRendersLeaveTheSamePictures) {
    data.write("ball.obj", squareObj(5, -5));
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        writeSolidImage(data.path() + "ball_CUBEMAP" + face + ".png", 64, 64, 24, {128, 128, 128, 255});
    planarScene();
    const int ball = show("ball", 30, 0, 60);
    const int cube = e->table.objects.at(ball)->cubeMap;
    ASSERT_NE(cube, 0);
    ASSERT_TRUE(e->framebufferObjects) << "the driver offers framebuffer objects";
    // Every level of the planar target (64 .. 1 texels) and every face of the cube map.
    auto pictures = [&] {
        std::vector<uint8_t> all;
        auto append = [&all](GLenum target, GLenum image, GLuint name, int level, int side) {
            std::vector<uint8_t> pixels(size_t(side) * side * 3);
            glBindTexture(target, name);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(image, level, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            all.insert(all.end(), pixels.begin(), pixels.end());
        };
        for (int level = 0, side = 64; side >= 1; ++level, side /= 2)
            append(GL_TEXTURE_2D, GL_TEXTURE_2D, e->textures[screenTexture].glName, level, side);
        for (int face = 0; face < 6; ++face)
            append(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face, e->textures[cube].glName, 0,
                   e->textures[cube].width);
        return all;
    };
    std::vector<uint8_t> results[2];
    int at = 0;
    for (const bool framebuffers : {true, false}) {
        e->framebufferObjects = framebuffers;
        int renders[2];
        for (const int object : {screen, ball}) {
            const int t = send(*e, kindNew, "cTexgfx", {static_cast<float>(object)}).result;
            if (object == ball) texgfx(t, "target", {999});
            else texgfx(t, "position", {0, 0, -80});
            texgfx(t, "reflect", {0, 0, -1});
            texgfx(t, "active", {1});
            renders[object == ball] = t;
        }
        frameAt(at += 5);
        frameAt(at += 15);
        EXPECT_EQ(e->table.texgfx.at(renders[0])->offscreen.framebuffer != 0, framebuffers);
        expectRgb(texel(screenTexture, 32, 32), red, "the wall, seen by the planar render");
        results[framebuffers] = pictures();
        for (const int t : renders) send(*e, kindDelete, "cTexgfx", {static_cast<float>(t)});
    }
    int differing = 0;
    for (size_t i = 0; i < results[0].size(); ++i) differing += std::abs(results[0][i] - results[1][i]) > 1;
    EXPECT_EQ(differing, 0);
    e->framebufferObjects = true;
}
