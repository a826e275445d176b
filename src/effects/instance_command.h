// The command tables of the instance classes (effects, emitters, animators, shadows, CSG):
// keyword rows run on one instance, read by the engine's one keyword matcher. Main thread,
// inside the command ring's poll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/command_match.h"

namespace tessary {

// A command of one instance: the keyword and what it does with a1..a4.
template <typename Instance>
struct InstanceCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    void (*run)(Instance &, const float *a);
};

// Runs the command that the name selects on the instance, with args[1..4] as a1..a4 (args[0]
// is the instance number). Without an instance it is recognised and does nothing; a name
// that holds no keyword of the table is unrecognised. Every command reports 0.
template <typename Instance, size_t N>
bool runInstanceCommand(const InstanceCommand<Instance> (&table)[N], Instance *instance, const char *name,
                        const float args[5], int32_t &result) {
    result = 0;
    if (!instance) return true;
    const InstanceCommand<Instance> *command = matchCommand(table, name);
    if (!command) return false;
    command->run(*instance, args + 1);
    return true;
}

}  // namespace tessary
