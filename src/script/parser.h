// The script front end: lexes and parses script text into a ScriptProgram.
// Main thread (or any one thread at a time: the scanner and grammar keep global state,
// which every parse resets). Owns nothing between parses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/tree.h"

namespace tessary {

// A message box the parse asks for, in the order the errors were met.
struct ScriptMessage {
    const char *title;   // "Tessary" for syntax errors, "Tessary Engine 2.02" otherwise
    std::string text;    // the message box's text
    int32_t line = 0;    // the script line the parse had reached
    std::string detail;  // what went wrong, without title and line ("syntax error", ...)
};

struct ParseResult {
    std::unique_ptr<ScriptProgram> program;  // always present; root null when no program was built
    int32_t status = 0;         // the grammar's result: 0 accepted, 1 recovery gave up, 2 stack exhausted
    int32_t errorCount = 0;     // syntax, stack, argument-count and name errors: 0 means runnable
    bool quitRequested = false; // a syntax error or stack exhaustion asks the frame loop to end
    std::vector<ScriptMessage> messages;
};

// Parses the whole file. Line ends CR LF and lone CR read as one newline. Does not close it.
ParseResult parseScript(FILE *file);
// The same for text in memory (tests, fuzzing, benchmarks).
ParseResult parseScriptText(std::string_view text);

// Longest name a command, file, class or query name may have: the command ring's name field.
constexpr int maxCommandNameLength = 22;
// Most elements one array declaration may ask for, and all the arrays of a script together
// (64 MB of floats).
constexpr int32_t maxArrayElements = 1 << 24;

}  // namespace tessary
