// The one keyword matcher of every command table: the keywords are tested in table order
// and the first one that occurs anywhere in the command name wins (case-sensitive), so
// "fogcolor" must stand before "color" and 'restart' runs "start".
#pragma once

#include <cstring>
#include <span>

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

}  // namespace tessary
