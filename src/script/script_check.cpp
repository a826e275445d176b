// Checking a script without running it. Main thread.
#include "script/script_check.h"

#include "core/exit_status.h"
#include "core/data_file.h"
#include "platform/platform.h"
#include "script/runner.h"
#include "script/script_errors.h"

namespace tessary {

std::string checkReport(const ParseResult &parsed) {
    std::string report;
    for (const ScriptMessage &message : parsed.messages) report += scriptErrorText(message.line, message.what) + "\n";
    return report;
}

int checkScript(const std::string &dataFolder, FILE *out) {
    // Found as the engine finds it: a script.txt that is there but is no regular file or is
    // too large is refused, never waited on.
    std::string problem;
    if (!findScript(dataFolder, problem)) {
        std::fprintf(out, "%s: %s\n", messageTitle, problem.c_str());
        return exitNoScript;
    }
    FILE *file = openDataFile(platform::resolvePath(dataFolder, scriptFileName), scriptFileLimit);
    if (!file) return exitNoScript;
    const ParseResult parsed = parseScript(file);
    std::fclose(file);
    std::fputs(checkReport(parsed).c_str(), out);
    return parsed.errorCount == 0 ? exitSuccess : exitScriptError;
}

}  // namespace tessary
