// Program entry: read the command line, start the engine, run the frame loop, shut down; or,
// with --check, only check the script. The exit statuses are those of core/command_line.h.
#include <cstdio>
#include <string>

#include "core/command_line.h"
#include "core/engine.h"
#include "core/exit_status.h"
#include "core/frame_loop.h"
#include "platform/platform.h"
#include "script/runner.h"
#include "script/script_check.h"
#include "script/script_errors.h"

int main(int argc, char **argv) {
    tessary::RunOptions options;
    std::string message;
    switch (tessary::parseCommandLine(argc, argv, options, message)) {
    case tessary::CommandLineResult::help:
        std::fputs(message.c_str(), stdout);
        return tessary::exitSuccess;
    case tessary::CommandLineResult::error:
        std::fputs(message.c_str(), stderr);
        return tessary::exitUsage;
    case tessary::CommandLineResult::run:
        break;
    }
    const std::string folder = tessary::dataFolderFor(platform::programFolder(), options.dataFolder);
    if (options.check) return tessary::checkScript(folder, stderr);
    // Without a script there is nothing to show: say so before any window opens.
    std::string problem;
    if (!tessary::findScript(folder, problem)) {
        std::fprintf(stderr, "%s: %s\n", tessary::messageTitle, problem.c_str());
        return tessary::exitNoScript;
    }
    if (!tessary::startup(options)) {
        std::fprintf(stderr, "%s: no window with an OpenGL context: %s\n", tessary::messageTitle, platform::lastError());
        tessary::shutdown();
        return tessary::exitNoWindow;
    }
    if (tessary::engine->running) tessary::runLoop(*tessary::engine);
    tessary::shutdown();
    return tessary::scriptFailed() ? tessary::exitScriptError : tessary::exitSuccess;
}
