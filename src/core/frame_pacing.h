// Frame statistics and pacing: the arithmetic at the end of each rendered frame.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;

// True when the frame delay has passed since the last paced frame (always without a delay).
bool frameDue(const Engine &engine);
// Counts the frame and, once a second has passed, publishes the frame rate.
void countFrame(Engine &engine);
// Adapts frameDelay by one millisecond towards the wanted rate.
void paceFrame(Engine &engine);
// The instantaneous rate 1000 / interval in single precision, truncated; an interval of 0
// (infinity) or a rate outside the integer range gives the most negative integer.
int32_t instantaneousRate(int32_t intervalMs);

}  // namespace tessary
