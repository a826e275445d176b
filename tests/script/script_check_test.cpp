// Checking a script without running it: every error with its line, in the compilers' form.
#include <gtest/gtest.h>

#include "script/parser.h"
#include "script/script_check.h"

using namespace tessary;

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
