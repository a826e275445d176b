// Checking a script without running it: every error with its line, in the compilers' form.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/exit_status.h"
#include "script/parser.h"
#include "script/script_check.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

TEST(ScriptCheck, EveryErrorWithItsLine) {
    struct Row {
        const char *script;
        const char *report;
    };
    const Row rows[] = {
        {"x = 1;\nprint x;\n", ""},
        {"x = ;\n\n\n\n\n\n\n\n\n\ny = 2;\nfunction f(a) { }\nf(1, 2);\n",
         "script.txt:1: syntax error\n"
         "script.txt:13: wrong number of arguments in call to 'f' (2 instead of 1)\n"},
        {"x = 1;\n\ny = 2 # 3;\n", "script.txt:3: syntax error: unexpected character '#'\n"},
        {"a = 1;\nb = \x80;\n", "script.txt:2: syntax error: unexpected byte 0x80\n"},
        {"object h a_name_that_is_far_too_long_here;\n",
         "script.txt:1: name longer than 22 characters: 'a_name_that_is_far_too_long_here'\n"},
    };
    for (const Row &row : rows) EXPECT_EQ(checkReport(parseScriptText(row.script)), row.report) << row.script;
}

// A data folder without a script to check is no script with errors: its own status, and why.
TEST(ScriptCheck, AMissingOrRefusedScriptHasItsOwnStatus) {
    TempFolder good, bad, refused, empty;
    good.write("script.txt", "x = 1;\n");
    bad.write("script.txt", "x = ;\n");
    std::filesystem::create_directory(refused.path() + "script.txt");
    struct Row {
        std::string folder, report;
        int status;
    };
    const Row rows[] = {
        {good.path(), "", exitSuccess},
        {bad.path(), "script.txt:1: syntax error\n", exitScriptError},
        {empty.path(), "tessary: no script.txt in " + empty.path() + "\n", exitNoScript},
        {empty.path() + "missing/", "tessary: no data folder " + empty.path() + "missing/\n", exitNoScript},
        {refused.path(), "tessary: " + refused.path() + "script.txt: not a regular file, not read\n", exitNoScript},
    };
    for (const Row &row : rows) {
        FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(checkScript(row.folder, out), row.status) << row.folder;
        std::rewind(out);
        std::string report(512, '\0');
        report.resize(std::fread(report.data(), 1, report.size(), out));
        std::fclose(out);
        EXPECT_EQ(report, row.report) << row.folder;
    }
}
