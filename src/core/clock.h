// The engine clock: milliseconds since program start, read by every timer of the engine
// (frame pacing, the fade, the ring poll, the script's `time` and `sleep`, and the periods of
// every scene class). Two modes behind one interface: the wall clock, or a virtual clock that
// advances by a fixed step for each rendered frame (--step). Any thread may read it.
#pragma once

#include <cstdint>

namespace tessary::clock {

// The engine tick: milliseconds since program start, wrapping at 2^32. Compare two ticks
// only through elapsed() or reached(), never with < or >.
uint32_t now();
// The same clock as a double, without the wrap: exact under a fixed step (the script's `time`).
double nowExact();

// Switches to the virtual clock, starting at 0 and advancing stepMs per rendered frame.
void useFixedStep(double stepMs);
// Back to the wall clock (tests that used the virtual clock restore it).
void useWallClock();
// True when the virtual clock is in use.
bool fixedStep();
// Main thread, after each rendered frame: the virtual clock advances one step.
void advanceFrame();

// Test seam: the clock starts at this tick instead of 0 (a long-running program).
void startAt(uint32_t startTick);

// Milliseconds from `from` to `to` on their wrapped difference; negative when `to` is earlier.
constexpr int32_t elapsed(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }
// True once the tick `current` has reached `deadline`.
constexpr bool reached(uint32_t current, uint32_t deadline) { return elapsed(deadline, current) >= 0; }

}  // namespace tessary::clock
