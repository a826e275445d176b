// Float to integer conversions of the script language. Any thread.
#pragma once

#include <cstdint>

namespace tessary {

// Toward zero to a 32-bit integer. A NaN gives 0 and values beyond the range give its ends,
// where a plain conversion would be undefined.
inline int32_t truncateToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace tessary
