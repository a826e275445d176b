// Sends one command to the dispatcher as the command ring would.
#pragma once

#include <initializer_list>

#include "core/dispatch.h"

namespace tessary::testing {

// The class numbers that tests send commands to.
constexpr uint8_t objectKind = 1, waterKind = 3, skyboxKind = 7, deformKind = 9, fluidKind = 15;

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

// A class command to instance `index`: the index travels as the first number, a1..a4 after it.
inline Sent sendTo(Engine &engine, uint8_t kind, int index, const char *name, std::initializer_list<float> a = {}) {
    float args[5] = {static_cast<float>(index)};
    int i = 1;
    for (float n : a) args[i++] = n;
    Sent sent{};
    sent.recognised = dispatch(engine, kind, name, args, sent.result);
    return sent;
}

}  // namespace tessary::testing
