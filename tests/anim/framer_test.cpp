// Key-frame animators on the fixed-step clock: keys, the closing key and tangents, Hermite
// values worked out by hand, loop, targets, one frame per interval, and the defined results
// where the keys give no sound path.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "anim/framer.h"
#include "command_helper.h"
#include "core/clock.h"
#include "core/engine.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Animator commands travel through sendTo with this kind and a slot index, while creating,
// deleting and querying go through send.
constexpr uint8_t kindFramer = 8;

// Compares each component with an absolute tolerance of 1e-4, so values worked out by hand to four
// decimals match the float arithmetic.
void expectVec(const Vec3 &actual, const Vec3 &expected, const char *what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

// googletest builds a new fixture for every test, so each starts with its own Engine and the first
// animator lands in slot 0.
class FramerTest : public ::testing::Test {
protected:
    // The engine's time is taken from the clock after the step is fixed, so tests can count
    // deadlines in exact 10 ms ticks.
    void SetUp() override {
        clock::useFixedStep(10);
        e.now = static_cast<int32_t>(clock::now());
    }
    // The clock is shared by the whole process, so the fixed step must be undone or it would carry
    // over into later tests.
    void TearDown() override { clock::useWallClock(); }

    // One pass of the frame loop's animator step, 10 ms after the previous one.
    void pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves first and its new time is copied into the engine before the
            // animators run, so they work with the tick of this pass.
            clock::advanceFrame();
            e.now = static_cast<int32_t>(clock::now());
            advanceFramers(e);
        }
    }
    // The result is the slot index that later commands, status queries and the delete need. A
    // target of -1 drives the camera; the tests pass an object's slot to drive that object.
    int newFramer(float target) { return send(e, kindNew, "cFramer", {target}).result; }
    Sent command(int framer, const char *name, std::initializer_list<float> a = {}) {
        return sendTo(e, kindFramer, framer, name, a);
    }
    // The pointer is not checked: at() gives null for a deleted slot, so pass the index of a live
    // animator.
    cFramer &framer(int index) { return *e.table.framers.at(index); }
    int status(const char *name, float index = 0) { return send(e, kindStatus, name, {index}).result; }

    // Keys at frames 0, 50 and 100 with the positions and rotations worked through below.
    int pathOfThreeKeys(float target) {
        const int f = newFramer(target);
        // addkey takes a distance from the previous key, not a frame number: steps 0, 50, 50 put
        // the keys at frames 0, 50 and 100.
        for (float step : {0, 50, 50}) command(f, "addkey", {step});
        // The first argument is the key's index and the rest are x, y and z. Key 0 gets no
        // rotation here, and the expected values below count it as zero.
        command(f, "position", {0, 10, 0, 4});
        command(f, "position", {1, 20, 10, 8});
        command(f, "position", {2, 40, 0, 12});
        command(f, "rotation", {1, 10, 90, 0});
        command(f, "rotation", {2, 20, 180, 30});
        return f;
    }

    Engine e;
};

}  // namespace

TEST_F(FramerTest, KeysFollowTheirStepsAndStartClosesThePath) {
    const int f = pathOfThreeKeys(-1);
    ASSERT_EQ(f, 0);
    const cFramer &a = framer(f);
    ASSERT_EQ(a.keys.size(), 3u);
    EXPECT_EQ(a.keys[0].frame, 0);
    EXPECT_EQ(a.keys[1].frame, 50);
    EXPECT_EQ(a.keys[2].frame, 100);
    EXPECT_EQ(status("cFramer"), 0);

    EXPECT_TRUE(command(f, "restart").recognised);  // "start" is contained in the name
    ASSERT_EQ(a.keys.size(), 4u);
    // The closing key stands one frame after the last key, 100 + 1 = 101. Frame 101 itself is not
    // shown, so the path runs through frames 0 to 100.
    EXPECT_EQ(a.keys[3].frame, 101);
    EXPECT_EQ(a.totalFrames, 101);
    expectVec(a.keys[3].position, {40, 0, 12}, "the closing key copies the last key");
    EXPECT_EQ(status("cFramer"), 1);
    command(f, "start");
    EXPECT_EQ(a.keys.size(), 4u) << "a second start appends no second closing key";

    // Tangents: the first and last key's own value, key 1 its neighbours' difference x 0.7,
    // key n - 2 left at zero.
    expectVec(a.keys[0].positionTangent, {10, 0, 4}, "first");
    // x: (40 - 10) x 0.7 = 21; z: (12 - 4) x 0.7 = 5.6. y is 0 because both neighbours have y 0,
    // although key 1 itself has 10.
    expectVec(a.keys[1].positionTangent, {21, 0, 5.6f}, "key 1");
    expectVec(a.keys[2].positionTangent, {0, 0, 0}, "key n - 2");
    expectVec(a.keys[3].positionTangent, {40, 0, 12}, "last");
    expectVec(a.keys[1].rotationTangent, {14, 126, 21}, "rotation of key 1");

    const int g = newFramer(-1);
    // Three keys 20 frames apart start at frame 0, so the last one stands at 2 x 20 = 40.
    command(g, "totalkeys", {3, 20});
    ASSERT_EQ(framer(g).keys.size(), 3u);
    EXPECT_EQ(framer(g).keys[2].frame, 40);
}

TEST_F(FramerTest, TheCameraFollowsTheHermiteCurveAndStopsAtTheLastKey) {
    const int f = pathOfThreeKeys(-1);
    command(f, "start");
    // The first pass shows frame 0, so n passes end on frame n - 1.
    pass(11);  // frames 0 .. 10
    // Frame 10: u = 0.2, h00 0.896, h01 0.104, h10 0.128, h11 -0.032 on keys 0 and 1.
    expectVec(e.cameraTranslation, {-11.648f, -1.04f, 4.7488f}, "frame 10: eye x and y negated");
    expectVec(e.cameraRotation, {-0.592f, 5.328f, -0.672f}, "frame 10: rotation x negated");
    pass(65);
    // Frame 75: u = 0.5 on keys 1 and 2: h 0.5, 0.5, 0.125, -0.125.
    expectVec(e.cameraTranslation, {-32.625f, -5, 10.7f}, "frame 75");
    pass(25);
    expectVec(e.cameraTranslation, {-40, 0, 12}, "frame 100 is the last key");
    // Status results are integers, so the pose is queried at a key whose values are whole numbers.
    EXPECT_EQ(status("cCamPX"), -40);
    EXPECT_EQ(status("cCamPY"), 0);
    EXPECT_EQ(status("cCamPZ"), 12);
    EXPECT_EQ(status("cCamRX"), -20);
    EXPECT_EQ(status("cCamRY"), 180);
    EXPECT_EQ(status("cCamRZ"), 30);
    EXPECT_EQ(status("cFramer"), 1);
    pass();
    EXPECT_EQ(status("cFramer"), 0) << "frame 101 is not produced";
    expectVec(e.cameraTranslation, {-40, 0, 12}, "the camera stays at its last pose");
}

TEST_F(FramerTest, LoopRestartsAtFrameZero) {
    const int f = pathOfThreeKeys(-1);
    command(f, "loop", {1});
    command(f, "start");
    pass(101);
    expectVec(e.cameraTranslation, {-40, 0, 12}, "frame 100");
    // Key 2 is edited while the animator runs, to tell apart what an edit changes at once and what
    // waits for the restart.
    command(f, "position", {2, 60, 0, 12});
    expectVec(framer(f).keys[1].positionTangent, {21, 0, 5.6f}, "an edit alone recomputes nothing");
    pass();
    expectVec(e.cameraTranslation, {-10, 0, 4}, "frame 0 follows directly");
    // With key 2 now at x 60 the tangent is (60 - 10) x 0.7 = 35. The key count stays at 4 because
    // the restart adds no second closing key.
    expectVec(framer(f).keys[1].positionTangent, {35, 0, 5.6f}, "the restart prepares again");
    EXPECT_EQ(framer(f).keys.size(), 4u);
    EXPECT_EQ(status("cFramer"), 1);
}

TEST_F(FramerTest, AnObjectTargetTakesThePoseWithZNegated) {
    const int slot = e.table.objects.create(e);
    cObject &object = *e.table.objects.at(slot);
    // Cleared beforehand so that the later check proves the animator set it.
    object.update = false;
    const int f = pathOfThreeKeys(static_cast<float>(slot));
    command(f, "start");
    pass(101);
    expectVec(object.position, {40, 0, -12}, "position");
    // An object has z negated in position and rotation, whereas the camera has x and y of the
    // position and x of the rotation negated.
    expectVec(object.rotation, {20, 180, -30}, "rotation");
    EXPECT_FLOAT_EQ(object.matrix[12], 40) << "the matrix is rebuilt";
    EXPECT_FLOAT_EQ(object.matrix[14], -12);
    EXPECT_TRUE(object.update);
    expectVec(e.cameraTranslation, {0, 0, 0}, "the camera is left alone");
}

TEST_F(FramerTest, FreeAngleMovesWithoutTurning) {
    const int slot = e.table.objects.create(e);
    cObject &object = *e.table.objects.at(slot);
    object.rotation = {1, 2, 3};
    for (float target : {-1.0f, static_cast<float>(slot)}) {
        const int f = pathOfThreeKeys(target);
        command(f, "freeangle", {1});
        command(f, "start");
    }
    // Set to values no key holds, so a turn of the camera would show in the check below.
    e.cameraRotation = {5, 6, 7};
    pass(101);
    expectVec(e.cameraTranslation, {-40, 0, 12}, "the camera moves");
    expectVec(e.cameraRotation, {5, 6, 7}, "and does not turn");
    expectVec(object.position, {40, 0, -12}, "the object moves");
    expectVec(object.rotation, {1, 2, 3}, "and does not turn");
}

TEST_F(FramerTest, OneFramePerIntervalNeverSkipping) {
    const int slow = pathOfThreeKeys(-1);
    const int fast = pathOfThreeKeys(-1);
    command(slow, "speed", {30});
    command(fast, "speed", {5});
    command(slow, "start");
    command(fast, "start");
    pass(3);  // ticks 10, 20, 30
    // currentFrame is the next frame to show: frame 0 went out at tick 10, and ticks 20 and 30
    // come before the deadline at 40.
    EXPECT_EQ(framer(slow).currentFrame, 1) << "the next frame is due 30 ms after the call at tick 10";
    pass();
    EXPECT_EQ(framer(slow).currentFrame, 2) << "tick 40";
    EXPECT_EQ(framer(fast).currentFrame, 4) << "passes slower than the interval: one frame each";
    command(slow, "speed", {-20});
    EXPECT_EQ(framer(slow).interval, 30) << "a negative interval is refused";
    // A new interval does not shorten a wait already running. Of ticks 50, 60 and 70 only the last
    // reaches the old deadline; after that, 80 and 90 give a frame each.
    command(slow, "speed", {0});
    pass(3);
    EXPECT_EQ(framer(slow).currentFrame, 3) << "the deadline set at tick 40 still holds: tick 70";
    pass(2);
    EXPECT_EQ(framer(slow).currentFrame, 5) << "interval 0: a frame on every pass";
}

// Paths the keys leave open: each gives a defined pose.
TEST_F(FramerTest, KeysWithoutASoundPathGiveDefinedPoses) {
    struct Case {
        const char *what;
        std::vector<std::array<float, 2>> frames;  // "frames" edits after start: key, frame
        int passes;                                // the last pass shows frame passes - 1
        // Given in the keys' own coordinates; the check negates x and y as the camera does.
        Vec3 eye;
    };
    const Case cases[] = {
        {"key 0 moved to 60, after key 1: the backward segment stands at its end key", {{0, 60}}, 6, {20, 10, 8}},
        {"key 0 moved to 10: frames before a segment hold its first key", {{0, 10}}, 1, {10, 0, 4}},
        {"keys 0 and 1 share frame 0: the segment of no length stands at its end key", {{1, 0}}, 1, {20, 10, 8}},
        {"every later key moved below frame 100: the search stops at the last key", {{2, 5}, {3, 5}}, 101,
         {40, 0, 12}},
    };
    for (const Case &c : cases) {
        const int f = pathOfThreeKeys(-1);
        // Started before the edits, so the closing key and tangents come from the sound path and
        // the edits then disturb the frame order underneath them.
        command(f, "start");
        for (const auto &edit : c.frames) command(f, "frames", {edit[0], edit[1]});
        pass(c.passes);
        expectVec(e.cameraTranslation, {-c.eye.x, -c.eye.y, c.eye.z}, c.what);
        // Without the delete, an animator still running would keep writing the camera during the
        // next case.
        send(e, kindDelete, "cFramer", {static_cast<float>(f)});
    }
}

TEST_F(FramerTest, NothingReachesAnAbsentTargetOrAsANonFiniteValue) {
    // A recognisable pose, so that any write to the camera by the animators below would show.
    e.cameraTranslation = {1, 2, 3};
    // Fewer than two keys while looping: no frame, and the animator stops.
    const int lone = newFramer(-1);
    command(lone, "addkey", {0});
    command(lone, "loop", {1});
    command(lone, "active", {1});
    // Targets beyond the object range and an empty object slot.
    for (float target : {500.0f, 5.0f}) {
        // 500 lies outside the object table, while 5 is a valid slot that holds no object.
        const int f = pathOfThreeKeys(target);
        command(f, "start");
    }
    // Values that overflow to infinity on the way through the tangents.
    const int huge = newFramer(-1);
    for (float step : {0, 10, 10}) command(huge, "addkey", {step});
    // The tangent of key 1 needs 3e38 - (-3e38) = 6e38, beyond the largest float of about 3.4e38,
    // so it becomes infinite although both keys are finite.
    command(huge, "position", {0, -3e38f, 0, 0});
    command(huge, "position", {2, 3e38f, 0, 0});
    command(huge, "start");
    pass(5);
    EXPECT_EQ(status("cFramer", static_cast<float>(lone)), 0);
    EXPECT_EQ(framer(huge).currentFrame, 5) << "its frames are produced";
    expectVec(e.cameraTranslation, {1, 2, 3}, "and never written");
    // An animator aimed at an empty slot must not create an object there either.
    for (int i = 0; i < e.table.objects.capacity; ++i) EXPECT_EQ(e.table.objects.at(i), nullptr);

    // Values that are not finite are refused at the command.
    const int f = pathOfThreeKeys(-1);
    command(f, "position", {1, NAN, 0, 0});
    command(f, "rotation", {1, 0, INFINITY, 0});
    command(f, "trimpos", {NAN});
    EXPECT_FLOAT_EQ(framer(f).keys[1].position.x, 20);
    EXPECT_FLOAT_EQ(framer(f).keys[1].rotation.y, 90);
    // trimpos sets the factor applied to the neighbours' difference; a NaN stored here would spoil
    // the tangents computed from it.
    EXPECT_FLOAT_EQ(framer(f).positionTension, 0.7f);
}

TEST_F(FramerTest, KeyArraysStopAtTheirLimits) {
    const int f = newFramer(-1);
    // Asks for more keys than the limit: the count is cut down instead of the command being
    // refused outright.
    command(f, "total", {40000, 0});
    EXPECT_EQ(framer(f).keys.size(), static_cast<size_t>(maxFramerKeys - 1)) << "room kept for the closing key";
    command(f, "addkey", {0});
    EXPECT_EQ(framer(f).keys.size(), static_cast<size_t>(maxFramerKeys - 1));
    command(f, "start");
    EXPECT_EQ(framer(f).keys.size(), static_cast<size_t>(maxFramerKeys));

    // Frame numbers keep to 16 bits, with room for the closing key's frame.
    const int g = newFramer(-1);
    command(g, "addkey", {0});
    command(g, "addkey", {32766});
    // 32766 + 1 = 32767 would itself fit in 16 bits, but its closing key would need 32768, so the
    // key is refused.
    command(g, "addkey", {1});
    // 32766 - 70000 = -37234 falls below the 16-bit minimum of -32768.
    command(g, "addkey", {-70000});
    ASSERT_EQ(framer(g).keys.size(), 2u);
    command(g, "start");
    EXPECT_EQ(framer(g).keys.back().frame, 32767);
}

TEST_F(FramerTest, CommandsOnEmptySlotsAndUnknownNames) {
    const int f = pathOfThreeKeys(-1);
    // An empty slot accepts any name and answers 0, whereas a live animator reports an unknown
    // name as not recognised.
    const Sent empty = command(f + 1, "anything");
    EXPECT_TRUE(empty.recognised);
    EXPECT_EQ(empty.result, 0);
    EXPECT_FALSE(command(f, "jump").recognised);
    // With three keys the valid indices are 0 to 2. Commands for the indices just outside are
    // recognised but change nothing.
    for (float index : {-1.0f, 3.0f}) {
        EXPECT_TRUE(command(f, "position", {index, 1, 1, 1}).recognised);
        EXPECT_TRUE(command(f, "frames", {index, 9}).recognised);
    }
    EXPECT_EQ(framer(f).keys.size(), 3u);
    EXPECT_EQ(framer(f).keys[2].frame, 100);
    command(f, "start");
    command(f, "objects", {4});  // a name that merely contains "object"
    EXPECT_EQ(framer(f).target, 4);
    EXPECT_EQ(send(e, kindDelete, "cFramer", {static_cast<float>(f)}).result, 1);
    EXPECT_EQ(e.table.framers.at(f), nullptr);
}
