// The program's command line.
#include "core/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessary {

namespace {

const char usage[] =
    "usage: tessary [--data DIR] [--batch] [--frames N] [--help]\n"
    "  --data DIR   data folder holding script.txt (default: Data/ beside the program)\n"
    "  --batch      message boxes go to standard error and never wait\n"
    "  --frames N   stop after N rendered frames\n"
    "  --help       show this text\n";

bool parseCount(const char *text, int32_t &value) {
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > 2147483647L) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

CommandLineResult parseCommandLine(int argc, const char *const *argv, RunOptions &options, std::string &message) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--help") == 0) {
            message = usage;
            return CommandLineResult::help;
        }
        if (std::strcmp(arg, "--batch") == 0) {
            options.batch = true;
        } else if (std::strcmp(arg, "--data") == 0 && hasValue && argv[i + 1][0] != '\0') {
            options.dataFolder = argv[++i];
        } else if (std::strcmp(arg, "--frames") == 0 && hasValue && parseCount(argv[i + 1], options.frameLimit)) {
            ++i;
        } else {
            message = std::string("tessary: bad option '") + arg + "'\n" + usage;
            return CommandLineResult::error;
        }
    }
    return CommandLineResult::run;
}

}  // namespace tessary
