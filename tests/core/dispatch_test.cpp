// Scene command dispatch without a GL context: matching, scene-wide settings and the
// generic new, delete and status commands.
#include <gtest/gtest.h>

#include <functional>

#include "command_helper.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "engine_state.h"
#include "scene/object.h"

using namespace tessary;

using namespace tessary::testing;

// Every row gets a new engine and is checked before and after its command. The check before makes
// sure the effect comes from the command: a row whose effect already holds at start-up needs a
// before step that undoes it, or the test stops there.
TEST(Dispatch, SceneCommandsMatchTheFirstKeywordContainedInTheName) {
    struct Row {
        const char *name;
        // The array behind this list lives as long as rows only because Row is an aggregate filled
        // in with braces. With a constructor taking the list, it would be gone before the loop
        // reads it.
        std::initializer_list<float> args;
        std::function<bool(const Engine &)> effect;
        // Sets the opposite of the effect where the start-up state already shows it.
        std::function<void(Engine &)> before = [](Engine &) {};
    };
    // Whole-number settings drop the fraction towards zero, so focus -2.9 gives -2 and keybd 0.5
    // gives 0, which is off. Switches take other values than 0 as on: keybd -2 enables the
    // keyboard and collide 7 is stored as 1.
    const Row rows[] = {
        {"restart", {}, [](const Engine &e) { return e.running; }, [](Engine &e) { e.running = false; }},
        {"stop", {}, [](const Engine &e) { return !e.running; }, [](Engine &e) { e.running = true; }},
        {"drawmode", {0}, [](const Engine &e) { return e.defaultPrimitive == 1; }},
        {"keybd", {0.5f}, [](const Engine &e) { return !e.keyboardEnabled; }},  // truncated: 0
        {"keybd", {-2}, [](const Engine &e) { return e.keyboardEnabled; }, [](Engine &e) { e.keyboardEnabled = false; }},
        {"speed", {2.5f, 0.25f}, [](const Engine &e) { return e.moveSpeed == 2.5f && e.turnSpeed == 0.25f; }},
        {"focus", {-2.9f}, [](const Engine &e) { return e.focus == -2; }},
        {"collide", {7}, [](const Engine &e) { return e.collide == 1; }},
        {"vertical", {0}, [](const Engine &e) { return !e.vertical; }},
        {"transp", {0.25f}, [](const Engine &e) { return e.alphaRef == 0.25f; }},
        {"geometry", {3}, [](const Engine &e) { return e.geometryMode == 3; }},
        {"key_up", {87}, [](const Engine &e) { return e.keys.keyUp == 87; }},
        {"key_dn", {83}, [](const Engine &e) { return e.keys.keyDown == 83; }},
        {"key_lf", {65}, [](const Engine &e) { return e.keys.keyLeft == 65; }},
        {"key_rt", {68}, [](const Engine &e) { return e.keys.keyRight == 68; }},
        {"position", {1, 2, 3}, [](const Engine &e) {
             // Position negates x and y, while rotation below negates x alone. The three values
             // differ, so a swapped axis fails as well as a wrong sign.
             return e.cameraTranslation.x == -1 && e.cameraTranslation.y == -2 && e.cameraTranslation.z == 3;
         }},
        {"rotation", {10, 20, 30}, [](const Engine &e) {
             return e.cameraRotation.x == -10 && e.cameraRotation.y == 20 && e.cameraRotation.z == 30;
         }},
    };
    for (const Row &row : rows) {
        Engine e;
        row.before(e);
        ASSERT_FALSE(row.effect(e)) << row.name << ": the state before the command already shows its effect";
        const Sent sent = send(e, kindScene, row.name, row.args);
        EXPECT_TRUE(sent.recognised) << row.name;
        EXPECT_EQ(sent.result, 0) << row.name;
        EXPECT_TRUE(row.effect(e)) << row.name;
    }
}

// The counters start away from 0 so that the reset shows.
TEST(Dispatch, WantFpsResetsTheFrameCounters) {
    Engine e;
    e.frameDelay = 12;
    e.fps = 40;
    e.frameCounter = 7;
    send(e, kindScene, "wantfps", {25});
    EXPECT_EQ(e.wantFps, 25);
    EXPECT_EQ(e.frameDelay, 0);
    EXPECT_EQ(e.fps, 0);
    EXPECT_EQ(e.frameCounter, 0);
}

// Objects keep a primitive of their own, so the command has to go through those that already exist
// as well as change the default.
TEST(Dispatch, DrawModeGivesEveryObjectTheNewPrimitive) {
    Engine e;
    e.table.objects.create(e);
    e.table.objects.create(e);
    send(e, kindScene, "draw", {0});
    EXPECT_EQ(e.table.objects.at(0)->primitive, 1);
    EXPECT_EQ(e.table.objects.at(1)->primitive, 1);
    send(e, kindScene, "draw", {1});
    EXPECT_EQ(e.table.objects.at(1)->primitive, 4);
}

// Matching is case-sensitive and looks for the keyword inside the name, not the reverse: "light"
// does not contain "cLight". Each kind has its own names, too: "cRad" belongs to new while delete
// has "cRadio", and status spells its texture name "cTextgfx".
TEST(Dispatch, UnknownNamesAreUnrecognised) {
    struct Row {
        uint8_t kind;
        const char *name;
    };
    const Row rows[] = {
        {kindScene, "jump"},       {kindScene, "Start"},   {kindNew, "cObject"},   {kindNew, "light"},
        {kindDelete, "cRad"},      {kindDelete, "objects"}, {kindStatus, "cTexgfx"}, {kindStatus, "cCamQX"},
    };
    for (const Row &row : rows) {
        Engine e;
        EXPECT_FALSE(send(e, row.kind, row.name).recognised) << int(row.kind) << " " << row.name;
    }
}

// The first argument names slot 0, which is occupied. A kind that wrongly fell through to the
// objects would move that object, and the comparison of the two states would show it.
TEST(Dispatch, KindsOutsideTheTablesAreRecognisedWithoutEffect) {
    for (int kind : {17, 33, 49, 54, 99, 255}) {
        Engine e;
        e.table.objects.create(e);
        const EngineState before = engineState(e);
        const Sent sent = send(e, static_cast<uint8_t>(kind), "position", {0, 5, 6, 7});
        EXPECT_TRUE(sent.recognised) << kind;
        EXPECT_EQ(sent.result, 0) << kind;
        EXPECT_EQ(changes(before, engineState(e)), "") << kind;
    }
}

TEST(Dispatch, StatusQueries) {
    Engine e;
    const int slot = e.table.objects.create(e);
    cObject &object = *e.table.objects.at(slot);
    object.position = {1.9f, -2.9f, -3};
    object.rotation = {45.5f, 0, -90};
    object.active = true;
    e.cameraTranslation = {-7.5f, 0, 12};
    e.cameraRotation = {0, 33.3f, 0};
    e.inputState = 38;
    struct Row {
        const char *name;
        float a1;
        int32_t expected;
    };
    // Results are whole numbers cut towards zero: -2.9 gives -2 and 45.5 gives 45. Slots that are
    // empty or out of range answer 0 rather than fail. Camera queries return the stored
    // translation with its sign, so -7.5 gives -7, and keystate answers whether its argument
    // equals the current input state.
    const Row rows[] = {
        {"cObject", 0, 1},   {"cObject", 1, 0},   {"cObjPX", 0, 1},  {"cObjPY", 0, -2},  {"cObjPZ", 0, -3},
        {"cObjRX", 0, 45},   {"cObjRZ", 0, -90},  {"cObjPX", 5, 0},  {"cObjPX", 500, 0}, {"cCamPX", -1, -7},
        {"cCamPZ", -1, 12},  {"cCamRY", -1, 33},  {"keystate", 38, 1}, {"keystate", 37, 0},
        {"cTextgfx", 0, 0},  {"cLight", 9, 0},    {"cFramer", -5, 0}, {"cSkybox", -1, 0},
    };
    for (const Row &row : rows) {
        const Sent sent = send(e, kindStatus, row.name, {row.a1});
        EXPECT_TRUE(sent.recognised) << row.name;
        EXPECT_EQ(sent.result, row.expected) << row.name << " " << row.a1;
    }
}

// Deleting leaves a gap and moves no object, so the other slots keep their numbers: without slot 5
// the count stays 10, and it drops to 9 once slot 9 goes. The result says whether the slot number
// is in range, not whether anything was there, hence 1 for an empty light slot.
TEST(Dispatch, DeleteKeepsTheCountOnePastTheHighestObject) {
    Engine e;
    for (int i = 0; i < 10; ++i) e.table.objects.create(e);
    EXPECT_EQ(send(e, kindDelete, "cObject", {5}).result, 1);
    EXPECT_EQ(e.table.objects.count, 10) << "slot 9 is still occupied";
    EXPECT_EQ(e.table.objects.at(5), nullptr);
    send(e, kindDelete, "cObject", {9});
    EXPECT_EQ(e.table.objects.count, 9);
    EXPECT_EQ(send(e, kindDelete, "cObject", {199}).result, 0) << "outside the range";
    EXPECT_EQ(send(e, kindDelete, "cObject", {-1}).result, 0);
    EXPECT_EQ(send(e, kindDelete, "cLight", {3}).result, 1) << "an empty slot";
}

// Unlike the other delete names here, "all" is sent without a slot number.
TEST(Dispatch, DeleteAllRunsTheCleanUp) {
    Engine e;
    e.table.objects.create(e);
    const Sent sent = send(e, kindDelete, "all");
    EXPECT_EQ(sent.result, 1);
    EXPECT_EQ(e.table.objects.count, 0);
    EXPECT_EQ(e.table.objects.at(0), nullptr);
}

TEST(Dispatch, ClassCommandsToEmptySlotsDoNothing) {
    for (int kind = 1; kind <= 16; ++kind) {
        Engine e;
        // Slot 0 of the objects is taken: a command to slot 3 must not fall back to it.
        e.table.objects.create(e);
        // Taken after the object is created, so that only the command itself can make a
        // difference.
        const EngineState before = engineState(e);
        const Sent sent = send(e, static_cast<uint8_t>(kind), "position", {3, 1, 2, 3});
        EXPECT_TRUE(sent.recognised) << kind;
        EXPECT_EQ(sent.result, 0) << kind;
        EXPECT_EQ(changes(before, engineState(e)), "") << kind;
    }
}

// A program is attached to the vertex or the fragment side by the name alone; the arguments are
// the object's slot and the program id. The other side must stay at -1, its value for no program.
// "myfprog" shows that the keyword may stand anywhere in the name.
TEST(Dispatch, ProgramCommandsChooseTheirTargetByName) {
    struct Row {
        const char *name;
        int32_t vertex, fragment;
    };
    const Row rows[] = {{"shader", 7, -1}, {"vprog", 7, -1}, {"fprog", -1, 7}, {"myfprog", -1, 7}};
    for (const Row &row : rows) {
        Engine e;
        e.table.objects.create(e);
        send(e, kindScene, row.name, {0, 7});
        EXPECT_EQ(e.table.objects.at(0)->vertexProgram, row.vertex) << row.name;
        EXPECT_EQ(e.table.objects.at(0)->fragmentProgram, row.fragment) << row.name;
    }
    Engine e;
    e.table.objects.create(e);
    send(e, kindScene, "shader", {0, -1});
    // Slot 0 holds the only object, so checking it shows that 199 was not redirected to an
    // existing one.
    send(e, kindScene, "shader", {199, 7});
    EXPECT_EQ(e.table.objects.at(0)->vertexProgram, -1) << "id -1 and objects outside the range do nothing";
}
