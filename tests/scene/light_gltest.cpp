// Lights: GL light numbering, positions, attachment and the light commands.
#include "command_helper.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "scene/light.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Lights are created, deleted and switched through commands sent to the engine, and the results
// are read from the light table, from GL state or from a presented pixel. A light has two numbers
// that must not be mixed up: its slot, which commands and light() use, and glLight, the GL light
// it drives, which can differ once a slot has been reused. startEngine() has to run before the
// first send(), and checks that depend on drawing need runFrames() first. light() dereferences the
// table entry, so the slot must hold a light.
cLight &light(Engine &e, int slot) { return *e.table.lights.at(slot); }

}  // namespace

TEST_F(EngineTest, LightNumbersFollowTheCountAtCreation) {
    startEngine();
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0);
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 1);
    EXPECT_EQ(light(*e, 1).glLight, GLenum(GL_LIGHT1));
    EXPECT_EQ(send(*e, kindDelete, "cLight", {0}).result, 1);
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0) << "the first empty slot";
    // Deleting slot 0 does not lower the count used for numbering: one light is left, yet the new
    // one gets GL_LIGHT2, not GL_LIGHT1.
    EXPECT_EQ(light(*e, 0).glLight, GLenum(GL_LIGHT2)) << "the light count was 2";

    // Fill all eight: slot 2 would be numbered GL_LIGHT2, which slot 0 drives; it takes the
    // lowest free one. Then recreate slot 0: the rule would give GL_LIGHT8.
    for (int i = 2; i < 8; ++i) send(*e, kindNew, "cLight", {-1});
    // Slot 1 drives GL_LIGHT1 and slot 0 drives GL_LIGHT2, which leaves GL_LIGHT0 as the lowest
    // free one.
    EXPECT_EQ(light(*e, 2).glLight, GLenum(GL_LIGHT0));
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, -1) << "all eight exist";
    send(*e, kindDelete, "cLight", {0});
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0);
    EXPECT_EQ(light(*e, 0).glLight, GLenum(GL_LIGHT2)) << "beyond GL_LIGHT7: the GL light nobody drives";
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) EXPECT_NE(light(*e, i).glLight, light(*e, j).glLight) << i << " " << j;
}

TEST_F(EngineTest, NoTwoLightsShareAGLLight) {
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const float square = float(send(*e, kindLoad, "square").result);
    send(*e, 1, "position", {square, 0, 0, 40});
    // White reflects red and green alike, so a single pixel can show both lights, each in its own
    // channel.
    send(*e, 1, "diffuse", {square, 1, 1, 1});
    send(*e, 1, "lighted", {square, 1});
    send(*e, 1, "active", {square, 1});
    // a = new cLight(-1); x = new cLight(-1); delete cLight(a); c = new cLight(-1); d = new cLight(-1);
    const float a = float(send(*e, kindNew, "cLight", {-1}).result);
    send(*e, kindNew, "cLight", {-1});
    // The freed slot 0 goes to c, which gets GL_LIGHT2. Then d in slot 2 would be numbered
    // GL_LIGHT2 as well, the clash this test is about.
    send(*e, kindDelete, "cLight", {a});
    const float c = float(send(*e, kindNew, "cLight", {-1}).result);
    send(*e, 6, "diffuse", {c, 1, 0, 0});
    send(*e, 6, "position", {c, 0, 0, -1000});
    send(*e, 6, "active", {c, 1});
    const float d = float(send(*e, kindNew, "cLight", {-1}).result);
    EXPECT_NE(light(*e, int(c)).glLight, light(*e, int(d)).glLight);
    // Checked before any command reaches d, so its creation alone could have switched c's GL light
    // off.
    EXPECT_TRUE(glIsEnabled(light(*e, int(c)).glLight)) << "creating d leaves c's GL light on";
    EXPECT_EQ(send(*e, kindStatus, "cLight", {c}).result, 1);
    send(*e, 6, "diffuse", {d, 0, 1, 0});
    send(*e, 6, "position", {d, 0, 0, -1000});
    send(*e, 6, "active", {d, 1});
    runFrames(1);
    const auto lit = presentedPixel(600, 400);
    EXPECT_GT(lit[0], 200) << "c's red light still shines";
    EXPECT_GT(lit[1], 200) << "and d's green one beside it";
}

TEST_F(EngineTest, LightCommands) {
    startEngine();
    send(*e, kindNew, "cLight", {-1});
    send(*e, kindScene, "position", {0, 0, 0});
    send(*e, 6, "active", {0, 1});
    EXPECT_TRUE(light(*e, 0).on);
    EXPECT_TRUE(glIsEnabled(light(*e, 0).glLight));
    EXPECT_EQ(send(*e, kindStatus, "cLight", {0}).result, 1);
    // Three colour values follow the slot number. GL holds four, and the alpha read back must be
    // 1.
    send(*e, 6, "diffuse", {0, 1, 0.5f, 0.25f});
    float diffuse[4];
    glGetLightfv(light(*e, 0).glLight, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[3], 1);
    // The name sent is "positions", not "position" as in the other tests, and it still sets the
    // position.
    send(*e, 6, "positions", {0, 1, 2, 3});
    EXPECT_FLOAT_EQ(light(*e, 0).position.z, -3) << "a free light's z is negated";
    EXPECT_FALSE(send(*e, 6, "glow", {0, 1}).recognised);
    EXPECT_TRUE(send(*e, 6, "glow", {5, 1}).recognised) << "an empty slot takes any name";
    send(*e, 6, "active", {0, 0});
    EXPECT_FALSE(glIsEnabled(light(*e, 0).glLight));
    EXPECT_EQ(send(*e, kindStatus, "cLight", {0}).result, 0);
}

TEST_F(EngineTest, TheSamePositionTwiceMarksTheObjectsOnce) {
    startEngine();
    cObject &object = *e->table.objects.at(e->table.objects.create(*e));
    send(*e, kindNew, "cLight", {-1});
    // Cleared by hand, so that a true value afterwards can come only from the command that
    // follows.
    object.update = false;
    send(*e, 6, "position", {0, 1, 2, 3});
    EXPECT_TRUE(object.update);
    object.update = false;
    send(*e, 6, "position", {0, 1, 2, 3});
    EXPECT_FALSE(object.update);
}

TEST_F(EngineTest, AnAttachedLightFollowsItsObject) {
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const float square = float(send(*e, kindLoad, "square").result);
    send(*e, 1, "position", {square, 5, 6, 7});
    send(*e, 1, "active", {square, 1});
    // The argument is the slot of the object to follow; the -1 used elsewhere makes a free light.
    send(*e, kindNew, "cLight", {square});
    // The light follows what the previous frame found visible: two frames for each move.
    runFrames(2);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5);
    EXPECT_FLOAT_EQ(light(*e, 0).position.z, -7) << "the object's stored position, unchanged";

    // Switched off, the square stays marked visible from its last frame, so only the
    // active flag keeps the light in place.
    send(*e, 1, "active", {square, 0});
    // A light that still followed the square would move to x = 1, so x = 5 below proves it stayed.
    send(*e, 1, "position", {square, 1, 1, 20});
    runFrames(2);
    ASSERT_TRUE(e->table.objects.at(0)->visible);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5) << "an inactive object leaves the light where it was";

    send(*e, 1, "active", {square, 1});
    // Slot 42 holds no object. The square is active and visible again at x = 1, so only the new
    // target explains an unmoved light.
    send(*e, 6, "object", {0, 42});
    runFrames(2);
    ASSERT_TRUE(e->table.objects.at(0)->visible);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5) << "retargeted to an empty slot: the square is not followed";
}
