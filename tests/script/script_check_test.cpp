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
         "script.txt:1: syntax error: unexpected ';', expected an expression\n"
         "script.txt:13: wrong number of arguments in call to 'f' (2 instead of 1)\n"},
        {"x = 1;\n\ny = 2 # 3;\n", "script.txt:3: syntax error: unexpected character '#'\n"},
        {"a = 1;\nb = \x80;\n", "script.txt:2: syntax error: unexpected byte 0x80\n"},
        {"object h a_name_that_is_far_too_long_here;\n",
         "script.txt:1: name longer than 22 characters: 'a_name_that_is_far_too_long_here'\n"
         "script.txt:1: object has no command 'a_name_that_is_far_too_long_here' (tessary --commands lists them)\n"},
    };
    for (const Row &row : rows) EXPECT_EQ(checkReport(checkFindings(parseScriptText(row.script), "/nowhere/")), row.report) << row.script;
}

// A name that holds no keyword of its statement's table stops the run where it is met:
// --check finds it beforehand, wherever it stands.
TEST(ScriptCheck, CommandNamesNoTableMatches) {
    struct Row {
        const char *script;
        const char *report;
    };
    const Row rows[] = {
        {"object h position (1, 2, 3);\nobject h setposition 1;\nlight l object b;\nx = status cCamPX;\n", ""},
        {"x = 1;\nobject g positon (1, 2, 3);\n", "script.txt:2: object has no command 'positon' (did you mean 'position'?)\n"},
        {"scene bogus;\n", "script.txt:1: scene has no command 'bogus' (tessary --commands lists them)\n"},
        {"function f() {\n  if (x) shadow s activ;\n}\n", "script.txt:2: shadow has no command 'activ' (did you mean 'active'?)\n"},
        {"l = new cLigth(-1);\nx = status cObjQX(0);\ndelete cLamp(l);\n",
         "script.txt:1: new has no command 'cLigth' (did you mean 'cLight'?)\n"
         "script.txt:2: status has no command 'cObjQX' (did you mean 'cObjPX'?)\n"
         "script.txt:3: delete has no command 'cLamp' (tessary --commands lists them)\n"},
        // Texture graphics ignore an unknown name; the sky box takes it as its faces' name.
        {"texgfx t wobble;\nskybox size 10;\n",
         "script.txt:1: warning: texgfx has no command 'wobble' (tessary --commands lists them): it is ignored\n"},
        // In line order, with the parse's own errors.
        {"x = ;\nscene fogcolr (1, 2, 3);\ny = ;\n",
         "script.txt:1: syntax error: unexpected ';', expected an expression\nscript.txt:2: scene has no command 'fogcolr' (did you mean 'fogcolor'?)\n"
         "script.txt:3: syntax error: unexpected ';', expected an expression\n"},
    };
    for (const Row &row : rows) EXPECT_EQ(checkReport(checkFindings(parseScriptText(row.script), "/nowhere/")), row.report) << row.script;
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
        {bad.path(), "script.txt:1: syntax error: unexpected ';', expected an expression\n", exitScriptError},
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

// What the parse lets through but a run would trip over: a comment that swallows the rest of
// the script and calls of functions that no definition makes.
TEST(ScriptCheck, UnclosedCommentsAndUndefinedFunctions) {
    struct Row {
        const char *script;
        const char *report;
    };
    const Row rows[] = {
        {"x = 1;\n/* a comment\n*/\ny = 2; /**/\n", ""},
        {"x = 1;\n/* a comment\nthat is never closed\ny = 2;\n",
         "script.txt:2: comment opened here is never closed: the rest of the script is ignored\n"},
        {"x = f();\ny = g(1, 2);\n",
         "script.txt:1: call of undefined function 'f'\nscript.txt:2: call of undefined function 'g'\n"},
        // Defined further on: checked against the definition once the script is read.
        {"x = f(1, 2);\nfunction f(a, b) { return a + b; }\n", ""},
        {"x = f(1);\nfunction f(a, b) { return a + b; }\n",
         "script.txt:1: wrong number of arguments in call to 'f' (1 instead of 2)\n"},
        {"function g() { }\nfunction f() {\n  g();\n}\n",
         "script.txt:3: call of undefined function 'g' (a function's body sees only its own parameters and variables)\n"},
    };
    for (const Row &row : rows) EXPECT_EQ(checkReport(checkFindings(parseScriptText(row.script), "/nowhere/")), row.report) << row.script;
    // Only a call with arguments keeps the script from running: one without yields 0.
    EXPECT_EQ(parseScriptText("x = f();\n").errorCount, 0);
    EXPECT_EQ(parseScriptText("x = f(1);\n").errorCount, 1);
    EXPECT_EQ(parseScriptText("x = 1;\n/* open\n").errorCount, 0);
}

// Files the script names but the data folder lacks are warnings: the script may make them.
TEST(ScriptCheck, MissingFilesAreWarnings) {
    TempFolder data;
    data.write("house.obj", "v 0 0 0\n");
    for (const char *face : {"sky_top", "sky_bottom", "sky_left", "sky_right", "sky_back"}) data.write(face + std::string(".png"), "");
    data.write("CUBEMAP_right.jpg", "");
    const std::string script =
        "h = load(\"house\");\n"
        "g = load(\"grond\");\n"
        "skybox (\"sky\");\n"
        "skybox size 100;\n"
        "scene cubemap;\n";
    const std::string folder = data.path();
    EXPECT_EQ(checkReport(checkFindings(parseScriptText(script), folder)),
              "script.txt:2: warning: no file \"grond\" (looked for grond.gfx, .3ds, .obj, .png, .jpg, .vp, .fp in " + folder + ")\n"
              "script.txt:3: warning: sky box faces missing: sky_front (each a .png or .jpg in " + folder + ")\n"
              "script.txt:5: warning: cube map faces missing: CUBEMAP_left, CUBEMAP_top, CUBEMAP_bottom, CUBEMAP_back, "
              "CUBEMAP_front (each a .png or .jpg in " + folder + ")\n");
    data.write("script.txt", script);
    FILE *out = std::tmpfile();
    EXPECT_EQ(checkScript(folder, out), exitSuccess) << "warnings do not fail the check";
    std::fclose(out);
}
