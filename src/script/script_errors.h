// Errors of the script as the user sees them: one title for every message the engine shows,
// one form "script.txt:LINE: what" for every error of the script (the form --check prints),
// and whether any was reported in this run, which decides the program's exit status.
// Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace tessary {

// The title of every message box, and the word before every message on standard error.
constexpr const char *messageTitle = "tessary";
// The script's file in the data folder, as messages name it.
constexpr const char *scriptFileName = "script.txt";

// "script.txt:LINE: what".
std::string scriptErrorText(int32_t line, const std::string &what);
// Shows the error (a message box; in batch mode a line on standard error) and marks the run
// as failed.
void reportScriptError(int32_t line, const std::string &what);
// True once an error of the script was reported since the last clearScriptFailure.
bool scriptFailed();
// A new script starts without errors.
void clearScriptFailure();

}  // namespace tessary
