// An engine in this process on the fixed-step clock: frames are rendered at chosen engine
// ticks, so that timers act at known frames.
#pragma once

#include "core/clock.h"
#include "gl_fixture.h"

namespace tessary::testing {

class SteppedEngineTest : public EngineTest {
protected:
    void SetUp() override { clock::useFixedStep(1); }
    void TearDown() override {
        EngineTest::TearDown();
        clock::useWallClock();
    }
    // One frame at engine tick `at`; ticks only move forward.
    void frameAt(int at) {
        while (static_cast<int>(clock::now()) < at) clock::advanceFrame();
        runFrames(1);
    }
};

}  // namespace tessary::testing
