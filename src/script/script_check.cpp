// Checking a script without running it. Main thread.
#include "script/script_check.h"

#include <cerrno>
#include <filesystem>

#include "core/data_file.h"

namespace tessary {

std::string checkReport(const ParseResult &parsed, const std::string &fileName) {
    std::string report;
    for (const ScriptMessage &message : parsed.messages)
        report += fileName + ":" + std::to_string(message.line) + ": " + message.detail + "\n";
    return report;
}

int checkScript(const std::string &path, FILE *out) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    // Opened as the engine opens it: a script.txt that is there but is no regular file or is
    // too large is refused and reported on standard error, never waited on.
    errno = 0;
    FILE *file = openDataFile(path, scriptFileLimit);
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) std::fprintf(out, "%s: no such file\n", path.c_str());
        return 1;
    }
    const ParseResult parsed = parseScript(file);
    std::fclose(file);
    std::fputs(checkReport(parsed, fileName).c_str(), out);
    return parsed.errorCount == 0 ? 0 : 1;
}

}  // namespace tessary
