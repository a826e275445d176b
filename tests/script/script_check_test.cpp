// Checking a script without running it: every error with its line, in the compilers' form.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
    for (const Row &row : rows) EXPECT_EQ(checkReport(parseScriptText(row.script), "script.txt"), row.report) << row.script;
}

TEST(ScriptCheck, AMissingOrRefusedFileIsAnError) {
    TempFolder folder;
    folder.write("good.txt", "x = 1;\n");
    std::filesystem::create_directory(folder.path() + "folder.txt");
    struct Row {
        std::string name, report;
        int status;
    };
    const Row rows[] = {
        {"good.txt", "", 0},
        {"missing.txt", folder.path() + "missing.txt: no such file\n", 1},
        {"folder.txt", "", 1},  // refused on standard error: not a regular file
    };
    for (const Row &row : rows) {
        FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(checkScript(folder.path() + row.name, out), row.status) << row.name;
        std::rewind(out);
        std::string report(256, '\0');
        report.resize(std::fread(report.data(), 1, report.size(), out));
        std::fclose(out);
        EXPECT_EQ(report, row.report) << row.name;
    }
}
