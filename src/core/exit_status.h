// The program's exit statuses; the README has the same table. Any thread.
#pragma once

namespace tessary {

enum ExitStatus : int {
    exitSuccess = 0,      // the run ended without an error of the script; --check found none
    exitScriptError = 1,  // the script had an error: syntax, run time, a refused file; or --check found one
    exitUsage = 2,        // the command line is wrong; also a fatal error of the script's scanner
    exitNoScript = 3,     // the data folder or its script.txt is missing or refused
    exitNoWindow = 4,     // no window with a GL context could be made
};

}  // namespace tessary
