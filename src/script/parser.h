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

// How much a finding weighs.
enum class Severity : uint8_t {
    error,    // the script does not run; --check fails
    mistake,  // the script runs, as it always has, but not as meant; --check fails
    warning,  // --check says it and does not fail (a file the script may yet make)
};

// What the parse or the check found, shown as "script.txt:LINE: what".
struct ScriptMessage {
    int32_t line = 0;                     // the script line
    std::string what;                     // what went wrong ("syntax error", ...)
    Severity severity = Severity::error;
};

struct ParseResult {
    std::unique_ptr<ScriptProgram> program;  // always present; root null when no program was built
    int32_t status = 0;         // the grammar's result: 0 accepted, 1 recovery gave up, 2 stack exhausted
    int32_t errorCount = 0;     // messages that are errors (syntax, stack, argument count, names): 0 means runnable
    bool quitRequested = false; // a syntax error or stack exhaustion asks the frame loop to end
    std::vector<ScriptMessage> messages;  // in line order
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
