// The engine's command tables as a script writer sees them: for every statement, its keywords
// in matching order and how many arguments each reads. Each module lists its own table (the
// rows themselves, not a copy); `tessary --commands`, tools/list_commands and the reference
// test read them here. Any thread: the tables are constant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessary {

struct CommandInfo {
    const char *keyword;
    int args;  // how many arguments (a1, a2, ...) the command reads
};

using CommandList = std::vector<CommandInfo>;

struct CommandTable {
    const char *statement;  // the script word: "scene", "object", ..., "new", "delete", "status"
    CommandList commands;   // in matching order: the first keyword the name contains wins
};

// A table's rows: any record with a `keyword` and, when it takes arguments, an `args` member.
template <typename Entry>
CommandList listCommands(std::span<const Entry> table) {
    CommandList list;
    for (const Entry &entry : table) {
        if constexpr (requires { entry.args; })
            list.push_back({entry.keyword, entry.args});
        else
            list.push_back({entry.keyword, 0});
    }
    return list;
}

template <typename Entry, size_t N>
CommandList listCommands(const Entry (&table)[N]) {
    return listCommands(std::span<const Entry>(table));
}

// The engine's own tables; each class lists its table in its row.
CommandList sceneCommandList();
CommandList loadCommandList();  // the file kinds a load tries, in order
CommandList newCommandList();
CommandList deleteCommandList();
CommandList statusCommandList();

// Every table: the scene, the classes, then load, new, delete and status.
std::vector<CommandTable> commandTables();

// The keyword of the command the engine runs for name in the statement's table (the first
// keyword that name holds); null when it holds none, or for an unknown statement.
const char *matchedCommand(const std::string &statement, const std::string &name);
// What to tell a user whose name holds no keyword of the statement's table: "object has no
// command 'positon' (did you mean 'position'?)"; the likeliest keyword only when it is close.
std::string unmatchedCommandText(const std::string &statement, const std::string &name);

// "statement keyword args" lines, one per command, for `tessary --commands`.
std::string commandListing();

// The headings of the command reference, docs/commands.md: "## `statement`" per table and
// "### `keyword` (N)" per command, in table order.
std::string commandSkeleton();

}  // namespace tessary
