// The runtime library's pseudo-random generator as every thread of the engine uses it: integers
// 0 .. 32767 from a 32-bit state, one state per thread. The main thread's state lives in the
// Engine; the script thread keeps its own.
#pragma once

#include <cstdint>

namespace tessary {

constexpr int32_t randomMax = 32767;

// The next number, 0 .. randomMax, advancing the state.
inline int32_t nextRandom(uint32_t &state) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & randomMax);
}

// The seed taken at start-up from the calendar time (seconds), or a fixed value under the
// fixed-step clock, so that a recorded scene draws the same numbers on every run.
constexpr uint32_t startupRandomSeed(bool fixedStep, int64_t calendarTime) {
    return fixedStep ? 1u : static_cast<uint32_t>(calendarTime);
}

}  // namespace tessary
