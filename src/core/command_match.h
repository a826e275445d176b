// The one keyword matcher of every command table: the keywords are tested in table order
// and the first one that occurs anywhere in the command name wins (case-sensitive), so
// "fogcolor" must stand before "color" and 'restart' runs "start".
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "core/types.h"

namespace tessary {

// Entry is any record with a `const char *keyword` member.
template <typename Entry>
const Entry *matchCommand(std::span<const Entry> table, const char *name) {
    for (const Entry &entry : table)
        if (std::strstr(name, entry.keyword) != nullptr) return &entry;
    return nullptr;
}

template <typename Entry, size_t N>
const Entry *matchCommand(const Entry (&table)[N], const char *name) {
    return matchCommand(std::span<const Entry>(table), name);
}

// A command table row of a class whose statements select an instance: the handler gets the
// instance and the numbers after the instance number (a1..a4).
template <typename Instance>
struct InstanceCommand {
    const char *keyword;
    void (*run)(Instance &, const float *a);
};

// Runs a class command on the instance that args[0] selects in a class range: an empty slot
// accepts any name and does nothing; otherwise false when the name holds no keyword of the
// table. Result 0.
template <typename Range, typename Instance, size_t N>
bool runInstanceCommand(Range &range, const InstanceCommand<Instance> (&table)[N], const char *name,
                        const float args[5], int32_t &result) {
    result = 0;
    Instance *instance = range.at(truncateToInt(args[0]));
    if (!instance) return true;
    const InstanceCommand<Instance> *command = matchCommand(table, name);
    if (!command) return false;
    command->run(*instance, args + 1);
    return true;
}

}  // namespace tessary
