// Checking a script without running it (--check): the parse's errors in the form editors and
// compilers use. Main thread; needs no window or display.
#pragma once

#include <cstdio>
#include <string>

#include "script/parser.h"

namespace tessary {

// Every error of the parse, one a line: "FILE:LINE: message".
std::string checkReport(const ParseResult &parsed, const std::string &fileName);

// Parses the script file at path and writes its report to out. Returns the exit status:
// 0 without errors, 1 with errors or when the file is missing or refused.
int checkScript(const std::string &path, FILE *out);

}  // namespace tessary
