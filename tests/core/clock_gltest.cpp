// The engine clock past 2^31 and 2^32 milliseconds: frames, the ring poll and the fade go on.
#include "core/clock.h"
#include "core/frame_loop.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

class LongRunningClock : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        clock::startAt(0);
        clock::useWallClock();
    }
    // One pass of the frame loop as runLoop makes it; true when a frame was drawn.
    bool pass() {
        glViewport(0, 0, e->windowWidth, e->windowHeight);
        if (!prepareFrame(*e)) return false;
        drawScene(*e);
        finishFrame(*e);
        return true;
    }
};

}  // namespace

TEST_F(LongRunningClock, FramesCommandsAndTheFadeCrossTheWraps) {
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n");
    // 50 frames of 20 ms take the clock past the wrap: then a black fade clears in eight steps,
    // one every other frame, and the square turns red.
    data.write("script.txt",
               "h = load(\"square\");\n"
               "object h position (0, 0, 100);\n"
               "object h active 1;\n"
               "sleep 900;\n"
               "scene fade (0, 0, 0, 1, -0.125);\n"
               "for (i = 0; i < 8; i++) { sleep 30; scene fade; }\n"
               "object h diffuse (1, 0, 0);\n");
    for (const uint32_t start : {0x80000000u - 1000, 0u - 1000}) {
        SCOPED_TRACE(start);
        clock::useFixedStep(20);
        clock::startAt(start);
        startEngine();
        int drawn = 0;
        for (int i = 0; i < 100; ++i) drawn += pass();
        EXPECT_EQ(drawn, 100);
        EXPECT_FALSE(e->fade.active) << "the fade completes";
        const auto centre = presentedPixel(600, 400);
        EXPECT_EQ(centre[0], 255) << "the last command ran and nothing darkens the square";
        EXPECT_EQ(centre[1], 0);
        shutdown();
    }
}
