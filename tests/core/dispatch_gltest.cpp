// Scene commands that reach GL, the screen fade and picking, in a real window.
#include <array>

#include "command_helper.h"
#include "core/gl.h"
#include "core/input.h"
#include "gl_fixture.h"
#include "platform/platform.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

// The commands build on each other in one engine, so the order matters: the far plane set by clip
// must still be 900 after fov, which changes the angle alone. The size command has to reach both
// the window size and the GL viewport.
TEST_F(EngineTest, ProjectionCommands) {
    startEngine();
    send(*e, kindScene, "camera", {1, 500, 0});
    EXPECT_EQ(e->fov, 60) << "fov 0 gives 60";
    EXPECT_EQ(e->farClip, 500);
    send(*e, kindScene, "clip", {0.5f, 900});
    EXPECT_EQ(e->nearClip, 1) << "near below 1 becomes 1";
    EXPECT_EQ(e->farClip, 900);
    send(*e, kindScene, "fov", {45});
    EXPECT_EQ(e->fov, 45);
    EXPECT_EQ(e->farClip, 900);
    send(*e, kindScene, "fogrange", {10, 100});
    EXPECT_TRUE(e->fogOn);
    send(*e, kindScene, "size", {640, 480});
    EXPECT_EQ(e->windowWidth, 640);
    EXPECT_EQ(e->viewport[3], 480);
}

// Steps depend on the time since the last one, so the test sets the clock by hand. Alpha starts at
// 0.5 and grows by 0.25 a step: 0.75 at 2000, still 0.75 for a second command at the same time,
// then 1 at 2021, where the fade ends.
TEST_F(EngineTest, FadeStartsThenDrawsAndStepsUntilItEnds) {
    startEngine();
    send(*e, kindScene, "color", {0, 0, 1});
    e->now = 1000;
    send(*e, kindScene, "fade", {1, 0, 0, 0.5f, 0.25f});
    EXPECT_TRUE(e->fade.active);
    EXPECT_FLOAT_EQ(e->fade.color[3], 0.5f);
    runFrames(1);
    auto pixel = presentedPixel(600, 400);
    EXPECT_NEAR(pixel[0], 128, 2) << "half red over the blue clear colour";
    EXPECT_NEAR(pixel[2], 127, 2);

    e->now = 2000;
    send(*e, kindScene, "fade", {0, 1, 0, 0.1f, 0.5f});
    EXPECT_FLOAT_EQ(e->fade.color[3], 0.75f) << "a further fade steps; its arguments are ignored";
    EXPECT_FLOAT_EQ(e->fade.color[0], 1);
    send(*e, kindScene, "fade");
    EXPECT_FLOAT_EQ(e->fade.color[3], 0.75f) << "no step within 10 ms of the last";
    runFrames(1);
    pixel = presentedPixel(600, 400);
    // Alpha 0.75 of full red is 0.75 * 255 = 191.25.
    EXPECT_NEAR(pixel[0], 191, 2);

    e->now = 2021;
    send(*e, kindScene, "fade");
    EXPECT_FALSE(e->fade.active) << "alpha reached 1";
    runFrames(1);
    pixel = presentedPixel(600, 400);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
}

// The focus is -1 for the camera, -2 for the orbit and otherwise an object's slot. With nothing to
// pick, the key leaves it on the camera.
TEST_F(EngineTest, SelectKeyCyclesCameraPickedObjectAndOrbit) {
    startEngine();
    runFrames(1);
    e->running = true;  // the frame limit cleared it; keys act only while running
    // Nothing drawn: the centre's depth is the far plane, 8000 along -z from the eye.
    EXPECT_EQ(send(*e, kindStatus, "selection").result, -1);
    EXPECT_EQ(e->focus, -1);
    const int keySelect = e->keys.keySelect;
    windowProcedure(*e, {platform::MessageType::keyDown, uint32_t(keySelect), 0});
    EXPECT_EQ(e->focus, -1) << "nothing at the screen centre";

    cObject &object = *e->table.objects.at(e->table.objects.create(*e));
    object.active = true;
    object.visible = 1;
    // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 is (5, -5, -7995). The box
    // encloses the point at depth -8000 that the empty frame left at the screen centre. The test
    // draws no further frame, so both stay as they are for the picks below.
    for (int i = 0; i < 8; ++i)
        object.worldBox.corners[i] = {i % 2 ? 5.0f : -5.0f, (i / 2) % 2 ? 5.0f : -5.0f, i / 4 ? -7995.0f : -8005.0f};
    EXPECT_EQ(send(*e, kindStatus, "selection").result, 0);
    windowProcedure(*e, {platform::MessageType::keyDown, uint32_t(keySelect), 0});
    EXPECT_EQ(e->focus, 0) << "camera -> picked object";
    windowProcedure(*e, {platform::MessageType::keyDown, uint32_t(keySelect), 0});
    EXPECT_EQ(e->focus, -2) << "object -> orbit";
    windowProcedure(*e, {platform::MessageType::keyDown, uint32_t(keySelect), 0});
    EXPECT_EQ(e->focus, -1) << "orbit -> camera";
}

// Picks the same square before and after a single stereo frame. The last frame is drawn with
// stereo off again, so a pick that still used the stereo frame's part of the window would look
// beside the square and miss it.
TEST_F(EngineTest, ThePickAfterStereoUsesTheWholeWindow) {
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const int slot = send(*e, kindLoad, "square").result;
    // Far enough that the edge of the screen lies beside it.
    send(*e, 1, "position", {float(slot), 0, 0, 200});
    send(*e, 1, "active", {float(slot), 1});
    runFrames(1);
    EXPECT_EQ(send(*e, kindStatus, "selection").result, slot);
    e->stereo = true;
    runFrames(1);
    e->stereo = false;
    runFrames(1);
    EXPECT_EQ(send(*e, kindStatus, "selection").result, slot) << "the centre of the whole window";
}
