// Reporting errors of the script. Any thread: the parse and the command poll report from the
// main thread, the interpreter from the script thread.
#include "script/script_errors.h"

#include <atomic>

#include "platform/platform.h"

namespace tessary {

namespace {

std::atomic<bool> failed{false};

}  // namespace

std::string scriptErrorText(int32_t line, const std::string &what) {
    return std::string(scriptFileName) + ":" + std::to_string(line) + ": " + what;
}

void reportScriptError(int32_t line, const std::string &what) {
    failed.store(true);
    platform::messageBox(messageTitle, scriptErrorText(line, what).c_str());
}

bool scriptFailed() { return failed.load(); }

void clearScriptFailure() { failed.store(false); }

}  // namespace tessary
