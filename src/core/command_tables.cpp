// Gathers every module's command table for the listing and the reference skeleton.
#include "core/command_tables.h"

#include <algorithm>

#include "core/class_row.h"

namespace tessary {

// Builds the list of tables anew on every call, and the rest of the code here works from that
// list. commandsOf picks one statement's table, which matchedCommand searches and
// unmatchedCommandText compares by spelling; the listing and the skeleton print all of them. The
// lists are temporary but their keywords point into the modules' constant tables, so a keyword may
// be returned after its list is gone.
std::vector<CommandTable> commandTables() {
    std::vector<const ClassRow *> rows(classRows().begin(), classRows().end());
    // Pointers are sorted, so the rows stay where they are; rows of equal listRank keep their
    // classRows() order.
    std::ranges::stable_sort(rows, {}, [](const ClassRow *row) { return row->listRank; });
    std::vector<CommandTable> tables{{"scene", sceneCommandList()}};
    for (const ClassRow *row : rows) tables.push_back({row->statement, row->commandList()});
    tables.push_back({"load", loadCommandList()});
    tables.push_back({"new", newCommandList()});
    tables.push_back({"delete", deleteCommandList()});
    tables.push_back({"status", statusCommandList()});
    return tables;
}

namespace {

CommandList commandsOf(const std::string &statement) {
    for (CommandTable &table : commandTables())
        if (statement == table.statement) return std::move(table.commands);
    return {};
}

// Letters to insert, delete, change or swap with their neighbour to turn one word into the
// other (the optimal string alignment distance).
size_t editDistance(const std::string &a, const std::string &b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
            // A swap counts once: "sotp" against "stop" gets d[1][1] + 1 = 1 here, where two
            // changes would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

const char *matchedCommand(const std::string &statement, const std::string &name) {
    for (const CommandInfo &command : commandsOf(statement))
        if (name.find(command.keyword) != std::string::npos) return command.keyword;
    return nullptr;
}

std::string unmatchedCommandText(const std::string &statement, const std::string &name) {
    // A typing slip: one letter off in three at most.
    const char *likeliest = nullptr;
    // One above the largest distance accepted, as the test below is strict: 7 letters give 7 / 3 +
    // 1 = 3, so up to 2 slips pass. On a tie the earlier keyword stays.
    size_t best = std::max<size_t>(1, name.size() / 3) + 1;
    for (const CommandInfo &command : commandsOf(statement)) {
        const size_t distance = editDistance(name, command.keyword);
        if (distance < best) {
            best = distance;
            likeliest = command.keyword;
        }
    }
    std::string text = statement + " has no command '" + name + "'";
    return likeliest ? text + " (did you mean '" + likeliest + "'?)" : text + " (tessary --commands lists them)";
}

std::string commandListing() {
    std::string text;
    for (const CommandTable &table : commandTables())
        for (const CommandInfo &command : table.commands)
            text += std::string(table.statement) + " " + command.keyword + " " + std::to_string(command.args) + "\n";
    return text;
}

std::string commandSkeleton() {
    std::string text;
    for (const CommandTable &table : commandTables()) {
        text += "## `" + std::string(table.statement) + "`\n";
        for (const CommandInfo &command : table.commands)
            text += "### `" + std::string(command.keyword) + "` (" + std::to_string(command.args) + ")\n";
    }
    return text;
}

}  // namespace tessary
