// Frame statistics and pacing. Main thread.
#include "core/frame_pacing.h"

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/engine.h"

namespace tessary {

namespace {

// Ticks wrap: every comparison is made on their wrapped difference.
int32_t since(int32_t from, int32_t to) { return clock::elapsed(static_cast<uint32_t>(from), static_cast<uint32_t>(to)); }

}  // namespace

// The test is strict on neither side: with a delay of 16, exactly 16 ms since the tick that
// paceFrame stored is already enough.
bool frameDue(const Engine &e) { return e.frameDelay <= 0 || since(e.lastFrameTick, e.now) >= e.frameDelay; }

// The frame that ends the window is left out of the figure: if the 61st call is the first to see
// more than 1000 ms, fps becomes 60 and the next window starts at this tick with a count of 0.
void countFrame(Engine &e) {
    e.frameCounter += 1;
    if (since(e.lastSecondTick, e.now) > 1000) {
        e.fps = e.frameCounter - 1;
        e.frameCounter = 0;
        e.lastSecondTick = e.now;
    }
}

int32_t instantaneousRate(int32_t intervalMs) {
    const float rate = 1000.0f / static_cast<float>(intervalMs);
    // The range is checked before the cast because converting an out-of-range float to an integer
    // is undefined.
    if (!std::isfinite(rate) || rate >= 2147483648.0f || rate < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rate);
}

// With 60 wanted, a 16 ms interval gives 62 and lengthens the delay, while 17 ms gives 58 and
// shortens it. The delay is lowered only while positive, so it does not go below 0 here.
void paceFrame(Engine &e) {
    if (e.wantFps >= 100) {
        e.frameDelay = 0;
        return;
    }
    const int32_t rate = instantaneousRate(since(e.lastFrameTick, e.now));
    if (rate < e.wantFps && e.frameDelay > 0)
        e.frameDelay -= 1;
    else if (rate > e.wantFps)
        e.frameDelay += 1;
    e.lastFrameTick = e.now;
}

}  // namespace tessary
