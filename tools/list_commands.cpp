// Prints the skeleton of the command reference from the engine's own command tables: a
// "## `statement`" heading per table and a "### `keyword` (N)" heading per command in matching
// order, N being how many arguments it reads. docs/commands.md keeps its prose under exactly
// these headings; compare with `build/tools/list_commands | diff - <(grep '^##* `' docs/commands.md)`.
#include <cstdio>

#include "core/command_tables.h"

int main() {
    std::fputs(tessary::commandSkeleton().c_str(), stdout);
    return 0;
}
