// The program's command line.
#pragma once

#include <string>

#include "core/engine.h"

namespace tessary {

enum class CommandLineResult { run, help, error };

// Reads the options into `options`; `message` holds what to print for help or an error.
CommandLineResult parseCommandLine(int argc, const char *const *argv, RunOptions &options, std::string &message);

}  // namespace tessary
