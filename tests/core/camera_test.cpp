// Camera control without a GL context: keys, wheel, walking, orbit, collision, mouse look.
#include <gtest/gtest.h>

#include <cmath>

#include "core/camera.h"
#include "core/engine.h"
#include "core/input.h"
#include "platform/platform.h"
#include "scene/object.h"

using namespace tessary;

namespace {

// Returns the engine it was given, so that a test can set one more switch in the same statement.
Engine &runningEngine(Engine &e) {
    e.running = true;
    return e;
}

// The tolerance is absolute, because sines and cosines leave tiny remainders where a zero is
// expected.
void expectVec(const Vec3 &v, float x, float y, float z, const char *what) {
    EXPECT_NEAR(v.x, x, 1e-4) << what;
    EXPECT_NEAR(v.y, y, 1e-4) << what;
    EXPECT_NEAR(v.z, z, 1e-4) << what;
}

// Mouse messages carry x in the low 16 bits of lParam and y in the high 16; the wheel uses the
// high half of wParam.
void message(Engine &e, platform::MessageType type, uint32_t wParam, uint32_t lParam = 0) {
    windowProcedure(e, platform::Message{type, wParam, lParam});
}

// An active, visible object whose one group's world box spans [lo, hi] on every axis.
cObject &boxObject(Engine &e, float lo, float hi) {
    cObject &object = *e.table.objects.at(e.table.objects.create(e));
    object.active = true;
    object.visible = 1;
    MeshGroup group;
    group.visible = 1;
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (hi, lo,
    // hi).
    for (int i = 0; i < 8; ++i)
        group.worldBox.corners[i] = {i % 2 ? hi : lo, (i / 2) % 2 ? hi : lo, i / 4 ? hi : lo};
    object.worldBox = group.worldBox;
    // The list receives a copy, so the group must be complete before this line.
    object.groups.push_back(group);
    return object;
}

}  // namespace

TEST(Camera, StartUpKeysWalkBackOnTheDownArrowAndForwardOnTheUpArrow) {
    Engine e;
    runningEngine(e);
    // The translation is the eye's world position negated: +10 here means that the eye went to
    // world z = -10.
    keyAction(e, 38);  // up arrow: keyDown walks forward, along the script's +z
    expectVec(e.cameraTranslation, 0, 0, 10, "forward");
    keyAction(e, 40);
    keyAction(e, 40);
    // One step forward and two back, 10 each: 10 - 20 = -10.
    expectVec(e.cameraTranslation, 0, 0, -10, "back twice");
    keyAction(e, 39);  // right arrow turns right
    EXPECT_FLOAT_EQ(e.cameraRotation.y, 1);
    keyAction(e, 37);
    keyAction(e, 37);
    EXPECT_FLOAT_EQ(e.cameraRotation.y, -1);
}

TEST(Camera, KeysDoNothingWithTheKeyboardOff) {
    Engine e;
    runningEngine(e).keyboardEnabled = false;
    keyAction(e, 38);
    keyAction(e, e.keys.keyStats);
    expectVec(e.cameraTranslation, 0, 0, 0, "no walk");
    EXPECT_FALSE(e.showStats);
}

// A step is 10 long and is split by the angles. At a pitch of 30 it gives 5 on y and 8.66 on z.
// Without `vertical` the y part is dropped but z stays 8.66: the level part is not stretched back
// to a full 10.
TEST(Camera, WalkingFollowsYawAndPitch) {
    struct Row {
        const char *what;
        float pitch, yaw;
        bool vertical;
        Vec3 expected;
    };
    const float s = 10;
    const float c30 = std::cos(30 * 3.14159265359f / 180), s30 = 0.5f;
    const Row rows[] = {
        {"pitch 0 leaves y alone with vertical", 0, 0, true, {0, 0, s}},
        {"yaw 90 walks along -x", 0, 90, true, {-s, 0, 0}},
        {"pitch 30 with vertical climbs", 30, 0, true, {0, s * s30, s * c30}},
        {"pitch 30 without vertical stays level", 30, 0, false, {0, 0, s * c30}},
    };
    for (const Row &row : rows) {
        Engine e;
        runningEngine(e).vertical = row.vertical;
        e.cameraRotation = {row.pitch, row.yaw, 0};
        keyAction(e, e.keys.keyDown);
        expectVec(e.cameraTranslation, row.expected.x, row.expected.y, row.expected.z, row.what);
    }
}

// The notch value is a signed 16-bit number in an unsigned field, so -120 arrives as 65536 - 120 =
// 65416. The length of the move does not grow with the value: 240 still moves 10.
TEST(Camera, WheelNotches) {
    struct Row {
        const char *what;
        uint32_t highWord;
        float z;
    };
    const Row rows[] = {
        {"+120 forward", 120, 10},
        {"-120 (65416) back", 65416, -10},
        {"+240 in one message back", 240, -10},
    };
    for (const Row &row : rows) {
        Engine e;
        runningEngine(e);
        message(e, platform::MessageType::wheel, row.highWord << 16);
        EXPECT_FLOAT_EQ(e.cameraTranslation.z, row.z) << row.what;
    }
}

TEST(Camera, KeyDownStoresTheCodeAndButtonsStoreTheirState) {
    Engine e;
    runningEngine(e);
    message(e, platform::MessageType::keyDown, 90);
    EXPECT_EQ(e.inputState, 90);
    // Low half 100 is x, high half 200 is y. A press also sets the previous mouse position, from
    // which the next move is measured.
    message(e, platform::MessageType::rightDown, 0, (200u << 16) | 100u);
    // Buttons use negative values, so a held button cannot be mistaken for the key code 90 stored
    // by the same field above.
    EXPECT_EQ(e.inputState, -2);
    EXPECT_EQ(e.mouseX, 100);
    EXPECT_EQ(e.mousePrevY, 200);
    message(e, platform::MessageType::rightUp, 0);
    EXPECT_EQ(e.inputState, 0);
}

TEST(Camera, SetSpinPutsTheEyeOnTheOrbitLookingAtTheOrigin) {
    Engine e;
    // The position must be set before setSpin, which takes the orbit's radius from the eye's
    // distance to the origin, here 100.
    setCameraPosition(e, 0, 0, -100);  // eye at world z = 100
    setSpin(e, 0, 0);
    EXPECT_FLOAT_EQ(e.spinRadius, 100);
    expectVec(e.cameraTranslation, 0, 0, -100, "eye at world (0, 0, 100)");
    expectVec(e.cameraRotation, 0, 0, 0, "looking along -z");

    spinCamera(e, 90, 0);  // a quarter turn: the eye moves to world (100, 0, 0)
    expectVec(e.cameraTranslation, -100, 0, 0, "quarter turn");
    expectVec(e.cameraRotation, 0, -90, 0, "facing the origin");
    spinCamera(e, 0, 90);
    // At 90 degrees of pitch the whole radius falls on y, whatever the yaw.
    EXPECT_NEAR(e.cameraTranslation.y, 100, 1e-3) << "pitched straight up";
}

TEST(Camera, CollisionUndoesOnlyTheBlockedAxes) {
    Engine e;
    runningEngine(e).collide = 1;
    boxObject(e, -10, 10);  // grown by 1: the eye may not enter (-11, 11)
    // The eye moves diagonally from world (-20, 0, 5) into the box at (-8, 0, 8): the x move
    // alone would enter it, the z move alone would not.
    e.cameraTranslation = {20, 0, -5};
    // In world terms the x move alone leads to (-8, 0, 5), inside the grown box, and the z move
    // alone to (-20, 0, 8), outside it in x. collideCamera corrects newT in place and returns
    // whether it had to.
    Vec3 newT{8, 0, -8};
    EXPECT_TRUE(collideCamera(e, newT, e.cameraTranslation));
    expectVec(newT, 20, 0, -8, "x undone, z slides along the wall");

    Vec3 clear{30, 0, -30};
    EXPECT_FALSE(collideCamera(e, clear, e.cameraTranslation));
    expectVec(clear, 30, 0, -30, "outside every box");

    e.table.objects.at(0)->active = false;
    // This is the centre of the box, where an active object would certainly block the move.
    Vec3 through{0, 0, 0};
    EXPECT_FALSE(collideCamera(e, through, e.cameraTranslation)) << "inactive objects do not collide";
}

TEST(Camera, WalkingIntoABoxStopsAtTheWall) {
    Engine e;
    runningEngine(e).collide = 1;
    boxObject(e, -10, 10);
    setCameraPosition(e, 0, 0, -15);  // eye at world z = 15, facing the box
    keyAction(e, e.keys.keyDown);     // forward would put the eye at z = 5
    // The blocked step is undone whole, not shortened: the eye stays at 15 and does not move up to
    // the grown face at 11.
    expectVec(e.cameraTranslation, 0, 0, -15, "blocked");
}

// Camera moves mark every object for a new visibility pass, and the draw-mode key switches
// every object between triangles and lines; an empty slot in between is skipped.
TEST(Camera, MovesAndTheDrawModeKeyReachEveryObject) {
    Engine e;
    runningEngine(e);
    for (int i = 0; i < 3; ++i) e.table.objects.create(e);
    // Removing slot 1 does not renumber the others, so the last object is still found at 2.
    e.table.objects.remove(1);
    const auto objects = {e.table.objects.at(0), e.table.objects.at(2)};
    // The flags are cleared first, and again before the second move, so that each true below can
    // only come from the camera call just made.
    for (cObject *object : objects) object->update = false;
    setCameraRotation(e, 0, 30, 0);
    for (cObject *object : objects) EXPECT_TRUE(object->update) << "a turn of the camera";
    for (cObject *object : objects) object->update = false;
    setCameraPosition(e, 1, 2, 3);
    for (cObject *object : objects) EXPECT_TRUE(object->update) << "a move of the camera";

    keyAction(e, e.keys.keyDrawMode);
    for (cObject *object : objects) EXPECT_EQ(object->primitive, GL_LINES);
    keyAction(e, e.keys.keyDrawMode);
    for (cObject *object : objects) EXPECT_EQ(object->primitive, GL_TRIANGLES);
}

TEST(Camera, MouseLookMovesWhatTheFocusSelects) {
    Engine e;
    runningEngine(e);
    cObject &object = *e.table.objects.at(e.table.objects.create(e));
    // A whole drag is press, move, release. The press sets the starting point, and the release
    // ends mouse look, so one drag cannot run into the next.
    auto drag = [&e](int fromX, int fromY, int toX, int toY) {
        message(e, platform::MessageType::leftDown, 0, (uint32_t(fromY) << 16) | uint32_t(fromX));
        message(e, platform::MessageType::mouseMove, 0, (uint32_t(toY) << 16) | uint32_t(toX));
        message(e, platform::MessageType::leftUp, 0);
    };
    e.turnSpeed = 0.5f;
    drag(100, 100, 110, 104);
    // dx = 10 and dy = 4 at a turn speed of 0.5 give a yaw of 5 and a pitch of 2.
    expectVec(e.cameraRotation, 2, 5, 0, "camera: dy pitches, dx yaws");

    // A focus of 0 or more is the slot of the object to turn; -2, further down, selects the orbit.
    e.focus = 0;
    drag(100, 100, 90, 100);
    EXPECT_FLOAT_EQ(object.rotation.y, -5) << "the focused object turns";
    EXPECT_FLOAT_EQ(e.cameraRotation.y, 5) << "the camera stays";

    message(e, platform::MessageType::mouseMove, 0, (50u << 16) | 50u);
    EXPECT_FLOAT_EQ(object.rotation.y, -5) << "no button held: no mouse look";

    setCameraPosition(e, 0, 0, -100);
    e.focus = -2;
    drag(100, 100, 80, 100);
    // Here dx is -20, which adds 10 to a yaw that stood at 90, as setSpin was not called before.
    EXPECT_FLOAT_EQ(e.spinYaw, 100) << "orbit: yaw grows by -dx * turn speed";
}

TEST(Camera, DisplayKeysToggleAndCycle) {
    Engine e;
    runningEngine(e);
    const KeyTable &k = e.keys;
    // The mode runs through five values, 0 to 4, so four presses reach the last and the fifth
    // wraps round.
    for (int i = 0; i < 4; ++i) keyAction(e, k.keyGeometry);
    EXPECT_EQ(e.geometryMode, 4);
    keyAction(e, k.keyGeometry);
    EXPECT_EQ(e.geometryMode, 0) << "back to 0 after 4";
    keyAction(e, k.keyStats);
    keyAction(e, k.keyStereo);
    EXPECT_TRUE(e.showStats);
    EXPECT_TRUE(e.stereo);
    keyAction(e, k.keyDrawMode);
    // 1 is the value of GL_LINES, so the key also changes the engine's default and not only the
    // objects that exist.
    EXPECT_EQ(e.defaultPrimitive, 1);
    keyAction(e, k.keyEyeAngleUp);
    keyAction(e, k.keyEyeOffsetDown);
    EXPECT_FLOAT_EQ(e.stereoEyeAngle, 0.31f);
    EXPECT_FLOAT_EQ(e.stereoEyeOffset, 0.45f);
}
