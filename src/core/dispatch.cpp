// Scene command dispatch. Main thread.
#include "core/dispatch.h"

#include "core/engine.h"

namespace tessary {

bool dispatch(Engine &, uint8_t, const char *, const float *, int32_t &result) {
    result = 0;
    return false;
}

}  // namespace tessary
