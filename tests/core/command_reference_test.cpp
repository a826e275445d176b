// The command reference against the engine's own tables: docs/commands.md must name every
// statement and command in matching order with its argument count, and every keyword of a
// table must be reachable by the first-contained-keyword rule.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/command_line.h"
#include "core/command_tables.h"

using namespace tessary;

namespace {

// The reference's table and command headings, in the form tools/list_commands writes them.
std::string referenceHeadings(const std::string &path) {
    std::ifstream file(path);
    std::string line, headings;
    while (std::getline(file, line))
        if (line.rfind("## `", 0) == 0 || line.rfind("### `", 0) == 0) headings += line + "\n";
    return headings;
}

}  // namespace

TEST(CommandReference, FollowsTheTables) {
    const std::string path = std::string(TEST_SOURCE_DIR) + "/../docs/commands.md";
    ASSERT_TRUE(std::ifstream(path).good()) << path;
    EXPECT_EQ(referenceHeadings(path), commandSkeleton())
        << "docs/commands.md and the command tables disagree: compare its headings with build/tools/list_commands";
}

// A keyword that contains an earlier keyword of its table can never run.
TEST(CommandReference, EveryKeywordIsReachable) {
    for (const CommandTable &table : commandTables()) {
        ASSERT_FALSE(table.commands.empty()) << table.statement;
        for (size_t i = 0; i < table.commands.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_EQ(std::strstr(table.commands[i].keyword, table.commands[j].keyword), nullptr)
                    << table.statement << " " << table.commands[i].keyword << " is shadowed by "
                    << table.commands[j].keyword;
    }
}

TEST(CommandReference, CommandsOptionListsTheTables) {
    const char *args[] = {"tessary", "--commands"};
    RunOptions options;
    std::string message;
    ASSERT_EQ(parseCommandLine(2, args, options, message), CommandLineResult::help);
    EXPECT_EQ(message, commandListing());
    for (const char *line : {"scene fogcolor 3\n", "object position 3\n", "status cCamPX 0\n", "new cLight 1\n"})
        EXPECT_NE(message.find(line), std::string::npos) << line;
    EXPECT_LT(message.find("scene fogcolor 3\n"), message.find("scene color 3\n"));
}
