// Checking a script without running it (--check): the parse's errors, and what the parse
// lets through but a run would trip over (a command name that no table of its statement
// matches), in the form editors and compilers use. Main thread; needs no window or display.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "script/parser.h"

namespace tessary {

// Everything --check says about a parsed script, in line order: the parse's findings, the
// compiler's error when the parse had none, and what the check of its tree finds; files are
// looked for in dataFolder.
std::vector<ScriptMessage> checkFindings(const ParseResult &parsed, const std::string &dataFolder);

// True when a finding is more than a warning: the script would not run as written.
bool hasErrors(const std::vector<ScriptMessage> &findings);

// A finding's line: "script.txt:LINE: what", or "script.txt:LINE: warning: what".
std::string checkLine(const ScriptMessage &finding);
// One line per finding: "script.txt:LINE: what", or "script.txt:LINE: warning: what".
std::string checkReport(const std::vector<ScriptMessage> &findings);

// Parses the data folder's script.txt and writes its report to out. Returns the exit status:
// exitSuccess without errors (warnings do not count), exitScriptError with errors,
// exitNoScript when the folder or the file is missing or refused (said on out).
int checkScript(const std::string &dataFolder, FILE *out);

}  // namespace tessary
