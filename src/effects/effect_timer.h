// Timers of the effects on the engine's `now` (milliseconds, wrapping like the engine clock),
// and the 16-bit periods and coordinates the script sets. Any thread; pure functions.
#pragma once

#include <cstdint>

#include "core/clock.h"
#include "core/types.h"

namespace tessary {

// The tick ms milliseconds after now.
inline int32_t tickAfter(int32_t now, int32_t ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(ms));
}
// True once `now` has reached the deadline.
inline bool tickReached(int32_t now, int32_t deadline) {
    return clock::reached(static_cast<uint32_t>(now), static_cast<uint32_t>(deadline));
}
// True once `now` is past the deadline.
inline bool tickPassed(int32_t now, int32_t deadline) {
    return clock::elapsed(static_cast<uint32_t>(deadline), static_cast<uint32_t>(now)) > 0;
}

// A 16-bit field's value, saturating instead of wrapping, so that a huge period stays huge
// rather than turning negative, and a huge index stays outside its table.
inline int16_t saturateToInt16(int32_t value) {
    return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}
// A script number truncated toward zero into a 16-bit field.
inline int16_t truncateToInt16(float value) { return saturateToInt16(truncateToInt(value)); }

}  // namespace tessary
