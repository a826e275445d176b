// Sends one command to the dispatcher as the command ring would.
#pragma once

#include <initializer_list>

#include "core/dispatch.h"

namespace tessary::testing {

struct Sent {
    bool recognised;
    int32_t result;
};

inline Sent send(Engine &engine, uint8_t kind, const char *name, std::initializer_list<float> numbers = {}) {
    float args[5] = {};
    int i = 0;
    for (float n : numbers) args[i++] = n;
    Sent sent{};
    sent.recognised = dispatch(engine, kind, name, args, sent.result);
    return sent;
}

}  // namespace tessary::testing
