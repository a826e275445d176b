// Checking a script without running it (--check): the parse's errors in the form editors and
// compilers use. Main thread; needs no window or display.
#pragma once

#include <cstdio>
#include <string>

#include "script/parser.h"

namespace tessary {

// Every error of the parse, one a line: "script.txt:LINE: what".
std::string checkReport(const ParseResult &parsed);

// Parses the data folder's script.txt and writes its report to out. Returns the exit status:
// exitSuccess without errors, exitScriptError with errors, exitNoScript when the folder or
// the file is missing or refused (said on out).
int checkScript(const std::string &dataFolder, FILE *out);

}  // namespace tessary
