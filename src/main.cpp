// Program entry: read the command line, start the engine, run the frame loop, shut down; or,
// with --check, only check the script.
#include <cstdio>
#include <string>

#include "core/command_line.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "platform/platform.h"
#include "script/script_check.h"

int main(int argc, char **argv) {
    tessary::RunOptions options;
    std::string message;
    switch (tessary::parseCommandLine(argc, argv, options, message)) {
    case tessary::CommandLineResult::help:
        std::fputs(message.c_str(), stdout);
        return 0;
    case tessary::CommandLineResult::error:
        std::fputs(message.c_str(), stderr);
        return 2;
    case tessary::CommandLineResult::run:
        break;
    }
    if (options.check) {
        const std::string folder = tessary::dataFolderFor(platform::programFolder(), options.dataFolder);
        return tessary::checkScript(platform::resolvePath(folder, "script.txt"), stderr);
    }
    // A failed start-up leaves `running` clear: the loop does not run and the exit code is 0.
    tessary::startup(options);
    if (tessary::engine && tessary::engine->running) tessary::runLoop(*tessary::engine);
    tessary::shutdown();
    return 0;
}
