// Checking a script without running it. Main thread.
#include "script/script_check.h"

#include <filesystem>

namespace tessary {

std::string checkReport(const ParseResult &parsed, const std::string &fileName) {
    std::string report;
    for (const ScriptMessage &message : parsed.messages)
        report += fileName + ":" + std::to_string(message.line) + ": " + message.detail + "\n";
    return report;
}

int checkScript(const std::string &path, FILE *out) {
    const std::string fileName = std::filesystem::path(path).filename().string();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(out, "%s: cannot be read\n", path.c_str());
        return 1;
    }
    const ParseResult parsed = parseScript(file);
    std::fclose(file);
    std::fputs(checkReport(parsed, fileName).c_str(), out);
    return parsed.errorCount == 0 ? 0 : 1;
}

}  // namespace tessary
