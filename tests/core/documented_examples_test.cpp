// The command reference and the README as executable examples: every piece of script in them
// (fenced and indented code blocks, and inline code that is a whole statement) passes the
// same check as `tessary --check`, so a documented form that does not parse, or names a
// command no table has, fails the suite. Shell lines are told apart and left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/parser.h"
#include "script/script_check.h"

using namespace tessary;

namespace {

struct Example {
    int line;          // where it starts in its file
    std::string code;  // the script text
};

std::string trimmed(const std::string &text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A block of commands for a shell rather than a script: its first word is a path or a
// program run from one.
bool isShell(const std::string &block) {
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line) && trimmed(line).empty()) {
    }
    const std::string word = trimmed(line).substr(0, trimmed(line).find(' '));
    static const char *const programs[] = {"bash", "sh", "mkdir", "cp", "cd", "rm", "ls", "ffmpeg", "sudo", "apt",
                                           "apt-get", "cmake", "make", "git", "xvfb-run", "export", "taskset", "tessary"};
    return (word.find('/') != std::string::npos && !word.starts_with("//")) || word.starts_with("$") ||
           std::find(std::begin(programs), std::end(programs), word) != std::end(programs);
}

// Inline code spans of a line (`x;` or ``x;``) that are whole statements: they end in ';' or
// '}' and hold no "..." standing for left-out text.
void inlineStatements(const std::string &line, int number, std::vector<Example> &examples) {
    size_t at = 0;
    while ((at = line.find('`', at)) != std::string::npos) {
        const size_t ticks = line.find_first_not_of('`', at) - at;
        const std::string fence(ticks, '`');
        const size_t end = line.find(fence, at + ticks);
        if (end == std::string::npos) return;
        const std::string code = trimmed(line.substr(at + ticks, end - at - ticks));
        if (!code.empty() && (code.back() == ';' || code.back() == '}') && code.find("...") == std::string::npos)
            examples.push_back({number, code});
        at = end + ticks;
    }
}

// Every piece of script in a Markdown text: fenced blocks (``` or ~~~, without a shell's
// language tag), blocks indented by four spaces after a blank line, and inline statements.
std::vector<Example> scriptExamples(const std::string &markdown) {
    std::vector<Example> examples;
    std::istringstream text(markdown);
    std::string line, fence, language, block;
    int number = 0, blockStart = 0;
    bool previousBlank = true, indented = false;
    const auto finish = [&] {
        if (!trimmed(block).empty() && !isShell(block)) examples.push_back({blockStart, block});
        block.clear();
        indented = false;
    };
    while (std::getline(text, line)) {
        ++number;
        const std::string stripped = trimmed(line);
        if (!fence.empty()) {
            if (stripped.starts_with(fence)) {
                if (language.empty() || language == "c" || language == "script") finish();
                block.clear();
                fence.clear();
            } else {
                block += line + "\n";
            }
            continue;
        }
        if (stripped.starts_with("```") || stripped.starts_with("~~~")) {
            if (indented) finish();
            fence = stripped.substr(0, 3);
            language = trimmed(stripped.substr(3));
            blockStart = number + 1;
            continue;
        }
        const bool blank = stripped.empty();
        if (line.starts_with("    ") && !blank && (indented || previousBlank)) {
            if (!indented) blockStart = number;
            indented = true;
            block += line.substr(4) + "\n";
        } else if (indented && blank) {
            block += "\n";
        } else {
            if (indented) finish();
            inlineStatements(line, number, examples);
        }
        previousBlank = blank;
    }
    if (indented) finish();
    return examples;
}

std::string readFile(const std::string &path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The check's errors for a piece of script (no data folder: missing files are only warnings).
std::string errorsOf(const std::string &code) {
    std::string errors;
    for (const ScriptMessage &finding : checkFindings(parseScriptText(code), "/nowhere/"))
        if (finding.severity != Severity::warning) errors += checkReport({finding});
    return errors;
}

}  // namespace

TEST(DocumentedExamples, TheExtractorFindsEveryKindOfScript) {
    const std::string markdown =
        "Text with `scene stop;` and ``x = a[`1`];`` inline, `object h transp 1` (no statement),\n"
        "`{ ... }` (left-out text) and `if (c) s else s`.\n"
        "\n"
        "    // an indented block\n"
        "    x = 1;\n"
        "\n"
        "    y = 2;\n"
        "text\n"
        "    not a block: no blank line before\n"
        "\n"
        "```\n"
        "z = 3;\n"
        "```\n"
        "~~~sh\n"
        "z = 4;\n"
        "~~~\n"
        "\n"
        "    build/tessary --check --data my\n"
        "\n"
        "    bash scripts/run.sh   # a shell\n";
    std::vector<std::string> found;
    for (const Example &example : scriptExamples(markdown)) found.push_back(std::to_string(example.line) + ": " + example.code);
    EXPECT_EQ(found, (std::vector<std::string>{"1: scene stop;", "1: x = a[`1`];",
                                               "4: // an indented block\nx = 1;\n\ny = 2;\n", "12: z = 3;\n"}));
}

TEST(DocumentedExamples, EveryScriptInTheDocsPassesTheCheck) {
    for (const char *name : {"docs/commands.md", "README.md"}) {
        const std::string text = readFile(std::string(TEST_SOURCE_DIR) + "/../" + name);
        ASSERT_FALSE(text.empty()) << name;
        const std::vector<Example> examples = scriptExamples(text);
        EXPECT_GE(examples.size(), 20u) << name << ": the examples are found";
        for (const Example &example : examples)
            EXPECT_EQ(errorsOf(example.code), "") << name << ":" << example.line << ":\n" << example.code;
    }
}
