// Frame statistics and pacing.
#include <gtest/gtest.h>

#include <limits>

#include "core/engine.h"
#include "core/frame_pacing.h"

using namespace tessary;

// These tests set the tick fields of an Engine by hand and call the pacing functions directly, so
// no real time passes. paceFrame adjusts the delay from the interval since the last frame,
// frameDue says whether that delay has run out, and countFrame gathers the once-a-second rate.
TEST(FramePacing, RateOfAnInterval) {
    struct Row {
        int32_t interval, rate;
    };
    // The rate is 1000 divided by the interval with the fraction cut off, so 16 ms gives 62.5 and
    // then 62. An interval of 0 gives the lowest int32_t, which compares as slower than any wanted
    // rate.
    const Row rows[] = {
        {1000, 1},
        {16, 62},
        {3, 333},
        {0, std::numeric_limits<int32_t>::min()},  // infinity
        {-4, -250},
    };
    for (const Row &row : rows) EXPECT_EQ(instantaneousRate(row.interval), row.rate) << row.interval;
}

TEST(FramePacing, DelayAdaptsByOneTowardsTheWantedRate) {
    struct Row {
        const char *what;
        int32_t wantFps, frameDelay, lastFrameTick, now;
        int32_t expectedDelay, expectedLastFrameTick;
    };
    // The delay moves by at most one per frame. With 50 wanted, 10 ms means 100 fps, so 4 grows to
    // 5, while 50 ms means 20 fps, so 4 shrinks to 3. From 100 upwards, the delay is reset to 0
    // and the tick is left alone.
    const Row rows[] = {
        {"pacing off at 100 keeps the tick", 100, 7, 500, 520, 0, 500},
        {"pacing off above 100", 250, 3, 500, 520, 0, 500},
        {"too fast: 50 fps wanted, 100 reached", 50, 4, 1000, 1010, 5, 1010},
        {"too slow: 50 wanted, 20 reached", 50, 4, 1000, 1050, 3, 1050},
        {"too slow, but the delay is already 0", 50, 0, 1000, 1050, 0, 1050},
        {"exactly on rate", 50, 4, 1000, 1020, 4, 1020},
        {"two frames in one millisecond only decrease", 50, 2, 1000, 1000, 1, 1000},
        {"two frames in one millisecond never below 0", 50, 0, 1000, 1000, 0, 1000},
        {"wantFps 0 grows without bound", 0, 9, 1000, 2000, 10, 2000},
    };
    for (const Row &row : rows) {
        Engine e;
        e.wantFps = row.wantFps;
        e.frameDelay = row.frameDelay;
        e.lastFrameTick = row.lastFrameTick;
        e.now = row.now;
        paceFrame(e);
        EXPECT_EQ(e.frameDelay, row.expectedDelay) << row.what;
        EXPECT_EQ(e.lastFrameTick, row.expectedLastFrameTick) << row.what;
    }
}

TEST(FrameStatistics, FpsIsPublishedOncePerSecondMinusOne) {
    Engine e;
    e.lastSecondTick = 0;
    e.frameCounter = 0;
    e.fps = 0;
    // 30 frames within the first second: nothing is published before the boundary.
    for (int i = 1; i <= 30; ++i) {
        // The last of these frames is at 990 ms, still inside the first second.
        e.now = i * 33;
        countFrame(e);
    }
    EXPECT_EQ(e.fps, 0);
    EXPECT_EQ(e.frameCounter, 30);
    e.now = 1000;
    countFrame(e);
    EXPECT_EQ(e.fps, 0) << "1000 is not past lastSecondTick + 1000";
    e.now = 1001;
    countFrame(e);
    EXPECT_EQ(e.fps, 31) << "32 frames counted, published minus one";
    EXPECT_EQ(e.frameCounter, 0);
    // The next second starts at the tick of the publishing frame, not at 1000.
    EXPECT_EQ(e.lastSecondTick, 1001);
}

TEST(FramePacing, TicksAreComparedAcrossTheWraps) {
    // Ticks as the engine keeps them, 32 bits that wrap: 2^31 - 6 and, 10 ms on, 2^31 + 4;
    // 2^32 - 5 and, 10 ms on, 5.
    constexpr int32_t before31 = std::numeric_limits<int32_t>::max() - 5;
    // Taken as a wrapping 32-bit difference, this is 10 ms after before31, although as a plain
    // number it is far smaller.
    constexpr int32_t after31 = std::numeric_limits<int32_t>::min() + 4;
    constexpr int32_t before32 = -5;
    struct Row {
        const char *what;
        int32_t lastTick, frameDelay, now;
        bool due;           // with lastFrameTick = lastTick
        // More than 1000 ms must have passed: from -5, tick 996 is 1001 ms on and counts, while
        // 995 is exactly 1000 and does not.
        bool secondPassed;  // with lastSecondTick = lastTick
    };
    const Row rows[] = {
        {"10 ms passed across 2^31", before31, 10, after31, true, false},
        {"20 ms not yet passed across 2^31", before31, 20, after31, false, false},
        {"10 ms passed across 2^32", before32, 10, 5, true, false},
        {"no delay: due whatever the ticks", 0, 0, std::numeric_limits<int32_t>::min() + 1, true, false},
        {"1002 ms across 2^31", before31, 0, after31 + 992, true, true},
        {"1001 ms across 2^32", before32, 0, 996, true, true},
        {"1000 ms across 2^32", before32, 0, 995, true, false},
    };
    for (const Row &row : rows) {
        Engine e;
        e.lastFrameTick = e.lastSecondTick = row.lastTick;
        e.frameDelay = row.frameDelay;
        e.now = row.now;
        EXPECT_EQ(frameDue(e), row.due) << row.what;
        // Starting from 5 makes the outcome visible: countFrame either moves on to 6 or resets the
        // counter to 0.
        e.frameCounter = 5;
        countFrame(e);
        EXPECT_EQ(e.frameCounter == 0, row.secondPassed) << row.what;
    }
}
