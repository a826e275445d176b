// Lights: GL light numbering, positions, attachment and the light commands.
#include "command_helper.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "scene/light.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

cLight &light(Engine &e, int slot) { return *e.table.lights.at(slot); }

}  // namespace

TEST_F(EngineTest, LightNumbersFollowTheCountAtCreation) {
    startEngine();
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0);
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 1);
    EXPECT_EQ(light(*e, 1).glLight, GLenum(GL_LIGHT1));
    EXPECT_EQ(send(*e, kindDelete, "cLight", {0}).result, 1);
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0) << "the first empty slot";
    EXPECT_EQ(light(*e, 0).glLight, GLenum(GL_LIGHT2)) << "the light count was 2";

    // Fill all eight, then recreate slot 0: the rule would give GL_LIGHT8.
    for (int i = 2; i < 8; ++i) send(*e, kindNew, "cLight", {-1});
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, -1) << "all eight exist";
    send(*e, kindDelete, "cLight", {0});
    EXPECT_EQ(send(*e, kindNew, "cLight", {-1}).result, 0);
    EXPECT_EQ(light(*e, 0).glLight, GLenum(GL_LIGHT0)) << "beyond GL_LIGHT7: the GL light nobody drives";
    for (int i = 1; i < 8; ++i)
        EXPECT_NE(light(*e, i).glLight, GLenum(GL_LIGHT0)) << i;
}

TEST_F(EngineTest, LightCommands) {
    startEngine();
    send(*e, kindNew, "cLight", {-1});
    send(*e, kindScene, "position", {0, 0, 0});
    send(*e, 6, "active", {0, 1});
    EXPECT_TRUE(light(*e, 0).on);
    EXPECT_TRUE(glIsEnabled(light(*e, 0).glLight));
    EXPECT_EQ(send(*e, kindStatus, "cLight", {0}).result, 1);
    send(*e, 6, "diffuse", {0, 1, 0.5f, 0.25f});
    float diffuse[4];
    glGetLightfv(light(*e, 0).glLight, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(diffuse[3], 1);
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
    object.update = false;
    send(*e, 6, "position", {0, 1, 2, 3});
    EXPECT_TRUE(object.update);
    object.update = false;
    send(*e, 6, "position", {0, 1, 2, 3});
    EXPECT_FALSE(object.update);
}

TEST_F(EngineTest, AnAttachedLightFollowsItsObject) {
    startEngine();
    cObject &object = *e->table.objects.at(e->table.objects.create(*e));
    object.position = {5, 6, -7};
    object.active = true;
    object.visible = 1;
    send(*e, kindNew, "cLight", {0});
    runFrames(1);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5);
    EXPECT_FLOAT_EQ(light(*e, 0).position.z, -7) << "the object's stored position, unchanged";

    object.active = false;
    object.position = {1, 1, 1};
    runFrames(1);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5) << "an inactive object leaves the light where it was";

    send(*e, 6, "object", {0, 42});
    runFrames(1);
    EXPECT_FLOAT_EQ(light(*e, 0).position.x, 5) << "an empty object slot is not followed";
}
