// Engine start-up values, the object table's class ranges, and start-up and shutdown
// without a window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "anim/framer.h"
#include "bake/radio.h"
#include "core/engine.h"
#include "effects/skybox.h"
#include "scene/light.h"
#include "scene/object.h"
#include "script/runner.h"

using namespace tessary;

// These tests pin down engine state that needs no GL context: the values a new Engine carries, the
// index ranges of the object table, how slots are taken and freed, what destroyAll leaves behind,
// and how the data folder is derived. Four of them work on a local Engine, and the range test
// reads static members of the table's types without creating one. The last test goes through the
// global engine pointer instead, which startup sets and shutdown clears, so it has to end with the
// pointer null again.
TEST(Engine, StartUpValues) {
    const Engine e;
    struct Row {
        const char *field;
        // Both sides are doubles compared exactly, so a fractional default has to be written as a
        // float literal. 0.3f widened to double is about 0.300000012, and an expected value of
        // plain 0.3 would not equal it.
        double actual, expected;
    };
    // Integer and flag fields need the double() cast because brace initialisation rejects a
    // non-constant integer to double conversion as narrowing. Float fields widen without loss and
    // go in as they are.
    const Row rows[] = {
        {"inputState", double(e.inputState), 0},
        {"windowX", double(e.windowX), 360},
        {"windowY", double(e.windowY), 140},
        {"wantFps", double(e.wantFps), 100},
        {"frameDelay", double(e.frameDelay), 0},
        {"fps", double(e.fps), 0},
        {"textureSizeCap", double(e.textureSizeCap), 0},
        {"moveSpeed", e.moveSpeed, 10},
        {"turnSpeed", e.turnSpeed, 1},
        {"textureFilter", double(e.textureFilter), 6},
        {"stereoEyeAngle", e.stereoEyeAngle, 0.3f},
        {"stereoEyeOffset", e.stereoEyeOffset, 0.5f},
        {"stereo", double(e.stereo), 0},
        {"anisotropic", double(e.anisotropic), 1},
        {"anisotropyLevel", double(e.anisotropyLevel), 2},
        {"trilinear", double(e.trilinear), 1},
        {"swapInterval", double(e.swapInterval), 1},
        {"multisample", double(e.multisample), 1},
        {"samples", double(e.samples), 2},
        {"envMapping", double(e.envMapping), 1},
        {"fogOn", double(e.fogOn), 0},
        {"vertexPrograms", double(e.vertexPrograms), 1},
        {"fragmentPrograms", double(e.fragmentPrograms), 1},
        {"embossBump", double(e.embossBump), 1},
        {"dot3Specular", double(e.dot3Specular), 1},
        {"flareModeAllowed", double(e.flareModeAllowed), 1},
        {"flareModeDenied", double(e.flareModeDenied), 0},
        {"alphaRef", e.alphaRef, 0},
        {"keyboardEnabled", double(e.keyboardEnabled), 1},
        {"showStats", double(e.showStats), 0},
        {"geometryMode", double(e.geometryMode), 0},
        {"lightMaps", double(e.lightMaps), 1},
        {"collide", double(e.collide), 0},
        {"focus", double(e.focus), -1},
        {"vertical", double(e.vertical), 1},
        {"fov", e.fov, 60},
        {"cameraScale.x", e.cameraScale.x, 1},
        {"cameraScale.z", e.cameraScale.z, 1},
        {"cameraTranslation.z", e.cameraTranslation.z, 0},
        {"spinPitch", e.spinPitch, 0},
        {"spinYaw", e.spinYaw, 90},
        {"spinRadius", e.spinRadius, 0},
        {"specularProgram", double(e.specularProgram), -1},
        {"dot3Program", double(e.dot3Program), -1},
        {"embossProgram", double(e.embossProgram), -1},
        {"lastFrameTick", double(e.lastFrameTick), 0},
        {"defaultPrimitive", double(e.defaultPrimitive), 4},
        {"fogStart", e.fogStart, 1},
        {"fogEnd", e.fogEnd, 1},
        {"clearColor.r", e.clearColor[0], 0},
        {"clearColor.a", e.clearColor[3], 1},
        {"farClip", e.farClip, 8000},
        {"nearClip", e.nearClip, 1},
        {"modelview[0]", e.modelview[0], 1},
        {"modelview[12]", e.modelview[12], 0},
        {"fontTexture", double(e.fontTexture), 0},
        {"cubeMapTexture", double(e.cubeMapTexture), 0},
        {"fade.alpha", e.fade.color[3], 1},
        {"fade.active", double(e.fade.active), 0},
        {"keyUp", double(e.keys.keyUp), 40},
        {"keyDown", double(e.keys.keyDown), 38},
        {"keyLeft", double(e.keys.keyLeft), 37},
        {"keyRight", double(e.keys.keyRight), 39},
        {"keyShot", double(e.keys.keyShot), 71},
        {"keyQuit", double(e.keys.keyQuit), 27},
        {"keyEyeAngleDown", double(e.keys.keyEyeAngleDown), 49},
        {"keyEyeOffsetUp", double(e.keys.keyEyeOffsetUp), 52},
        {"keySelect", double(e.keys.keySelect), 67},
        {"keyDrawMode", double(e.keys.keyDrawMode), 68},
        {"keyGeometry", double(e.keys.keyGeometry), 73},
        {"keyStats", double(e.keys.keyStats), 70},
        {"keyStereo", double(e.keys.keyStereo), 83},
    };
    // The field name is streamed into the failure text because the expectation sits in a loop and
    // would otherwise show only two numbers.
    for (const Row &row : rows) EXPECT_EQ(row.actual, row.expected) << row.field;
    for (const TextureEntry &entry : e.textures) EXPECT_FALSE(entry.loaded);
}

TEST(ObjectTable, ClassRangesCoverTheTableInOrder) {
    using T = ObjectTable;
    // The ranges come from static members through decltype, so a change to the table's layout
    // shows up here without an Engine being built.
    struct Row {
        const char *name;
        int first, capacity, expectedFirst, expectedCapacity;
    };
    // A range normally starts where the one before it ends: cLight at 796 with 8 slots is followed
    // by cWater at 804. The one step that differs is after ScriptRunner, which ends at 1604 while
    // cDeform starts at 1606, so index 1605 belongs to none of these ranges. Changing one capacity
    // moves the first index of the ranges after it.
    const Row rows[] = {
        {"cObject", decltype(T::objects)::first, decltype(T::objects)::capacity, 0, 199},
        {"cShadow", decltype(T::shadows)::first, decltype(T::shadows)::capacity, 199, 199},
        {"cFlare", decltype(T::flares)::first, decltype(T::flares)::capacity, 398, 199},
        {"cCSG", decltype(T::csgs)::first, decltype(T::csgs)::capacity, 597, 199},
        {"cLight", decltype(T::lights)::first, decltype(T::lights)::capacity, 796, 8},
        {"cWater", decltype(T::waters)::first, decltype(T::waters)::capacity, 804, 199},
        {"cFluide", decltype(T::fluids)::first, decltype(T::fluids)::capacity, 1003, 199},
        {"cTexgfx", decltype(T::texgfx)::first, decltype(T::texgfx)::capacity, 1202, 199},
        {"cParticle", decltype(T::particles)::first, decltype(T::particles)::capacity, 1401, 199},
        {"cSkybox", decltype(T::skybox)::first, decltype(T::skybox)::capacity, 1600, 1},
        {"cBlur", decltype(T::blur)::first, decltype(T::blur)::capacity, 1601, 1},
        {"cGlow", decltype(T::glow)::first, decltype(T::glow)::capacity, 1602, 1},
        {"cBloom", decltype(T::bloom)::first, decltype(T::bloom)::capacity, 1603, 1},
        {"ScriptRunner", decltype(T::runner)::first, decltype(T::runner)::capacity, 1604, 1},
        {"cDeform", decltype(T::deformers)::first, decltype(T::deformers)::capacity, 1606, 199},
        {"cFramer", decltype(T::framers)::first, decltype(T::framers)::capacity, 1805, 199},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.first, row.expectedFirst) << row.name;
        EXPECT_EQ(row.capacity, row.expectedCapacity) << row.name;
    }
}

TEST(ObjectTable, CountIsOnePastTheHighestOccupiedSlot) {
    Engine e;
    auto &lights = e.table.lights;
    // In an empty range the slots are handed out in ascending order, so the loop index is also the
    // expected answer.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lights.create(), i);
    EXPECT_EQ(lights.create(), -1) << "a full range answers -1";
    EXPECT_EQ(lights.count, 8);

    // Slot 7 is the highest, so freeing it lowers the count to one past slot 6.
    lights.remove(7);
    EXPECT_EQ(lights.count, 7);
    lights.remove(3);
    EXPECT_EQ(lights.count, 7) << "a gap below the highest slot keeps the count";
    EXPECT_EQ(lights.create(), 3) << "creation takes the first empty slot";
    // The slots are freed upwards, so slot 6 goes last and no occupied slot is left below it to
    // bring the count down to. It stays at 7 over an empty range, which means a loop up to count
    // has to expect null slots.
    for (int i = 0; i < 7; ++i) lights.remove(i);
    EXPECT_EQ(lights.count, 7) << "the count keeps its value when the range empties";
    // The index just past the capacity and the one below zero both answer null.
    EXPECT_EQ(lights.at(8), nullptr);
    EXPECT_EQ(lights.at(-1), nullptr);
}

TEST(Engine, DestroyAllEmptiesEveryClass) {
    Engine e;
    e.table.objects.create(e);
    e.table.objects.create(e);
    e.table.lights.create();
    e.table.framers.create(e, -1);
    // The skybox range has a single slot, filled by assigning its owning pointer directly instead
    // of calling create.
    e.table.skybox.instance = std::make_unique<cSkybox>();
    e.baker = std::make_unique<cRadio>(e);
    EXPECT_TRUE(destroyAll(e));
    // Here the counts do return to 0, unlike in the test above, where removing the lights one at a
    // time left the count at 7.
    EXPECT_EQ(e.table.objects.count, 0);
    EXPECT_EQ(e.table.lights.count, 0);
    EXPECT_EQ(e.table.framers.count, 0);
    EXPECT_EQ(e.table.objects.at(0), nullptr);
    EXPECT_EQ(e.table.skybox.instance, nullptr);
    EXPECT_EQ(e.baker, nullptr);
    EXPECT_EQ(e.fontTexture, 0);
    EXPECT_EQ(e.cubeMapTexture, 0);
}

TEST(Engine, DataFolderFollowsTheProgramFolder) {
    Engine e;
    // An empty third argument selects the default, which is the program folder with Data/
    // appended.
    applyPathRule(e, "/opt/tessary/", "");
    EXPECT_EQ(e.programFolder, "/opt/tessary/");
    EXPECT_EQ(e.dataFolder, "/opt/tessary/Data/");
    applyPathRule(e, "/opt/tessary/", "/srv/scene");
    EXPECT_EQ(e.dataFolder, "/srv/scene/") << "--data replaces it and gains a separator";
}

// Without a video driver that can make GL windows, start-up fails silently and shutdown
// releases what exists without touching a context.
TEST(Engine, StartUpWithoutAWindowFailsAndShutsDownCleanly) {
    // SDL reads this variable when its video part starts, so it has to be set before startup. The
    // last argument makes it replace a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    RunOptions options;
    options.batch = true;
    EXPECT_FALSE(startup(options));
    // A failed start-up still leaves an Engine behind, with running false. The check is an ASSERT
    // because the next line dereferences the pointer.
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->running);
    EXPECT_FALSE(startup(options)) << "a second start-up while an Engine exists";
    shutdown();
    EXPECT_EQ(engine, nullptr);
    // This call finds the engine pointer already null and has to return without using it.
    shutdown();
    unsetenv("SDL_VIDEODRIVER");
}
