// The program's command line.
#include <gtest/gtest.h>

#include "core/command_line.h"

using namespace tessary;

// Each row is parsed into fresh options, so nothing carries over from the row before. A run row
// must give its listed fields and the defaults of those it leaves out, step 0 and watch off. Help
// and error rows are checked for their result and for usage text in the message.
TEST(CommandLine, Options) {
    struct Row {
        std::vector<const char *> args;
        CommandLineResult result;
        std::string data;
        bool batch;
        int32_t frames;
        double step = 0;
        bool watch = false;
    };
    // The rows fix what counts as a number. A step is plain decimal digits with at most one point,
    // so ".5" gives 0.5, while a sign, an exponent, a second point or a lone point is an error,
    // and so are 0 and "0.000". A frame count must be used whole: "12x" is refused, not read as
    // 12.
    const Row rows[] = {
        {{"tessary"}, CommandLineResult::run, "", false, 0},
        {{"tessary", "--data", "scenes/a", "--batch", "--frames", "12"}, CommandLineResult::run, "scenes/a", true, 12},
        {{"tessary", "--step", "16.667"}, CommandLineResult::run, "", false, 0, 16.667},
        {{"tessary", "--step", "20", "--frames", "3"}, CommandLineResult::run, "", false, 3, 20},
        {{"tessary", "--step", ".5"}, CommandLineResult::run, "", false, 0, 0.5},
        {{"tessary", "--watch", "--data", "scenes/a"}, CommandLineResult::run, "scenes/a", false, 0, 0, true},
        {{"tessary", "--help"}, CommandLineResult::help, "", false, 0},
        {{"tessary", "--frames"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--frames", "0"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--frames", "12x"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--data"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--fast"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "script.txt"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "0"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "0.000"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "-20"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "fast"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "1e3"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "1.2.3"}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", "."}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step", ""}, CommandLineResult::error, "", false, 0},
        {{"tessary", "--step"}, CommandLineResult::error, "", false, 0},
    };
    for (const Row &row : rows) {
        RunOptions options;
        std::string message;
        const auto result = parseCommandLine(static_cast<int>(row.args.size()), row.args.data(), options, message);
        // Joins the arguments after the program name, such as "--step 20 --frames 3 ", so that a
        // failed check names its row.
        std::string line;
        for (size_t i = 1; i < row.args.size(); ++i) line += std::string(row.args[i]) + " ";
        EXPECT_EQ(result, row.result) << line;
        if (result == CommandLineResult::run) {
            EXPECT_EQ(options.dataFolder, row.data) << line;
            EXPECT_EQ(options.batch, row.batch) << line;
            EXPECT_EQ(options.frameLimit, row.frames) << line;
            // An exact comparison of doubles: 16.667 must arrive as the same double as the
            // literal, which a detour through float would break.
            EXPECT_EQ(options.stepMs, row.step) << line;
            EXPECT_EQ(options.watch, row.watch) << line;
        } else {
            EXPECT_NE(message.find("usage: tessary"), std::string::npos) << line;
        }
    }
}

TEST(CommandLine, AWrongValueSaysWhatTheOptionNeeds) {
    const char *args[] = {"tessary", "--step", "-20"};
    RunOptions options;
    std::string message;
    EXPECT_EQ(parseCommandLine(3, args, options, message), CommandLineResult::error);
    // Checks only the start of the message: the complaint quotes the value as typed and comes
    // before the usage text, whose remainder is left open.
    EXPECT_TRUE(message.starts_with("tessary: --step needs a decimal number of milliseconds above 0, such as "
                                    "16.667, not '-20'\nusage: tessary"))
        << message;
}
