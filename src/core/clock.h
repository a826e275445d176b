// The engine clock: milliseconds since program start, read by every timer of the engine
// (frame pacing, the fade, the ring poll, the script's `time` and `sleep`, and the periods of
// every scene class). Two modes behind one interface: the wall clock, or a virtual clock that
// advances by a fixed step for each rendered frame (--step). Any thread may read it.
//
// Under the fixed step the clock is also the frame gate of the lock step: before each frame
// the frame loop waits until every script thread that takes part is blocked until a later
// frame (or has left), and the clock steps only then. So the commands a script issues between
// two frames, and the times it reads, are the same on every run and every machine.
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
// Back to the wall clock, counting from this call (tests that used the fixed step).
void useWallClock();
// True when the virtual clock is in use.
bool fixedStep();
// Main thread, after each rendered frame: the virtual clock advances one step and the script
// threads waiting for the next frame go on.
void advanceFrame();

// Test seam: the clock starts at this tick instead of 0 (a long-running program).
void startAt(uint32_t startTick);

// Milliseconds from `from` to `to` on their wrapped difference; negative when `to` is earlier.
constexpr int32_t elapsed(uint32_t from, uint32_t to) { return static_cast<int32_t>(to - from); }
// True once the tick `current` has reached `deadline`.
constexpr bool reached(uint32_t current, uint32_t deadline) { return elapsed(deadline, current) >= 0; }
// The tick `ms` milliseconds after `tick`, wrapping.
constexpr uint32_t later(uint32_t tick, int32_t ms) { return tick + static_cast<uint32_t>(ms); }

// Lock step. A script thread takes part from before it starts (joinLockStep on the thread
// that starts it) until it ends or stops for a while (leaveLockStep, e.g. around a dialog that
// waits for the user).
void joinLockStep();
void leaveLockStep();
// Script thread: blocks until the next frame has been stepped (or releaseScripts).
void waitForFrame();
// Script thread: blocks as waitForFrame does, waiting not for time but for the main thread
// to serve the command ring (a result, or room in it), which it may do within the frame.
void waitForService();
// Main thread, before each frame: waits until every script thread that takes part is blocked
// in waitForFrame. Returns at once when none takes part.
void waitForScripts();
// Main thread, after waitForScripts: true when a script thread that takes part is blocked
// in waitForService.
bool scriptsAwaitService();
// Lets every waiting script thread go on without stepping the clock (an engine that stops
// its script: the thread then sees its run flag clear and ends; a script served within the
// frame).
void releaseScripts();

}  // namespace tessary::clock
