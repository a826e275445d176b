// The engine in lock step with a script that never blocks: `scene stop`, the window's close
// and escape still end the frame loop at once.
#include "core/clock.h"
#include "core/frame_loop.h"
#include "core/input.h"
#include "gl_fixture.h"
#include "platform/platform.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

class LockStepEngine : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        clock::useWallClock();
    }
};

}  // namespace

TEST_F(LockStepEngine, StopCloseAndEscapeEndTheRunAtOnce) {
    struct Row {
        const char *what;
        const char *script;
        void (*act)(Engine &e);  // after two frames, as the loop runs; null: the script alone
    };
    const Row rows[] = {
        {"scene stop", "sleep 30;\nscene stop;\nwhile (1) { i++; }\n", nullptr},
        {"the window's close", "while (1) { i++; }\n", [](Engine &e) { platform::postClose(e.window); }},
        {"escape", "while (1) { i++; }\n",
         [](Engine &e) { windowProcedure(e, {platform::MessageType::keyDown, uint32_t(e.keys.keyQuit), 0}); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        data.write("script.txt", row.script);
        clock::useFixedStep(20);
        startEngine();
        runFrames(2);
        ASSERT_EQ(e->framesRendered, 2);
        e->running = true;
        if (row.act) row.act(*e);
        runFrames(1000);
        EXPECT_EQ(e->framesRendered, 2) << "no frame after the third one's start";
        shutdown();
    }
}
