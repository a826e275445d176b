// Forms the command reference documents that the grammar once refused: keywords of the
// language as command names ('light l object b;'), a status query without an index and
// commands without arguments. Each runs in a real engine and does what the reference says.
#include "anim/framer.h"
#include "core/clock.h"
#include "effects/deform.h"
#include "effects/water.h"
#include "gl_fixture.h"
#include "scene/light.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

TEST_F(EngineTest, DocumentedFormsWithKeywordsAsCommandNamesRun) {
    clock::useFixedStep(20);
    // Group 0 a square, group 1 a 3 x 3 grid for the water.
    data.write("two.obj",
               "o square\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n"
               "o grid\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 0 0 1\nv 1 0 1\nv 2 0 1\nv 0 0 2\nv 1 0 2\nv 2 0 2\n"
               "f 5 6 9\nf 5 9 8\nf 6 7 10\nf 6 10 9\nf 8 9 12\nf 8 12 11\nf 9 10 13\nf 9 13 12\n");
    data.write("script.txt",
               "b = load(\"two\");\n"
               "object b position (1, 2, 50);\n"
               "object b active 1;\n"
               "l = new cLight(-1);\n"
               "light l object b;\n"
               "w = new cWater(b);\n"
               "water w object (b, 1);\n"
               "d = new cDeform(b);\n"
               "deform d object (b, 20);\n"
               "deform d spin (0, 3, 0);\n"
               "deform d active 1;\n"
               "k = new cFramer(b);\n"
               "framer k object -1;\n"
               "framer k object b;\n"
               "t = new cTexgfx(b);\n"
               "texgfx t size;\n"
               "scene position (-8, 0, 0);\n"
               "sleep 20;\n"
               "x = status cCamPX;\n"
               "print x;\n");
    ::testing::internal::CaptureStderr();
    startEngine();
    runFrames(20);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tessary: script print: 8.000000\n")
        << "the camera's x is stored negated; no other message";
    const cObject *ball = e->table.objects.at(0);
    ASSERT_NE(ball, nullptr);
    const cLight *light = e->table.lights.at(0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->object, 0);
    EXPECT_EQ(light->position.x, 1) << "the light follows the object";
    EXPECT_EQ(e->table.waters.at(0)->group, 1);
    EXPECT_TRUE(e->table.waters.at(0)->setUp) << "group 1 is a 3 x 3 grid";
    EXPECT_EQ(e->table.deformers.at(0)->period, 20);
    EXPECT_GT(ball->rotation.y, 0) << "the deformer turns the object";
    EXPECT_EQ(e->table.framers.at(0)->target, 0);
}
