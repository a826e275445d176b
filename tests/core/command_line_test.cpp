// The program's command line.
#include <gtest/gtest.h>

#include "core/command_line.h"

using namespace tessary;

TEST(CommandLine, Options) {
    struct Row {
        std::vector<const char *> args;
        CommandLineResult result;
        std::string data;
        bool batch;
        int32_t frames;
    };
    const Row rows[] = {
        {{"tessary"}, CommandLineResult::run, "", false, 0},
        {{"tessary", "--data", "scenes/a", "--batch", "--frames", "12"}, CommandLineResult::run, "scenes/a", true, 12},
        {{"tessary", "--help"}, CommandLineResult::help, "", false, 0},
        {{"tessary", "--frames"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--frames", "0"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--frames", "12x"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--data"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--fast"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "script.txt"}, CommandLineResult::error, "", false, 0},
    };
    for (const Row &row : rows) {
        RunOptions options;
        std::string message;
        const auto result = parseCommandLine(static_cast<int>(row.args.size()), row.args.data(), options, message);
        const std::string line = row.args.size() > 1 ? row.args[1] : "(none)";
        EXPECT_EQ(result, row.result) << line;
        if (result == CommandLineResult::run) {
            EXPECT_EQ(options.dataFolder, row.data) << line;
            EXPECT_EQ(options.batch, row.batch) << line;
            EXPECT_EQ(options.frameLimit, row.frames) << line;
        } else {
            EXPECT_NE(message.find("usage: tessary"), std::string::npos) << line;
        }
    }
}
