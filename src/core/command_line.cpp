// The program's command line.
#include "core/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/command_tables.h"
#include "resources/frame_recording.h"

namespace tessary {

namespace {

// Printed alone for --help and after the reason in every refusal. The text is separate from the
// option table and the flag tests below, so a new option has to be added here as well.
const char usage[] =
    "usage: tessary [--data DIR] [--batch] [--frames N] [--step MS] [--record DIR] [--check] [--watch]\n"
    "               [--help] [--commands]\n"
    "  --data DIR    data folder holding script.txt (default: Data/ beside the program)\n"
    "  --batch       message boxes go to standard error and never wait\n"
    "  --frames N    stop after N rendered frames\n"
    "  --step MS     virtual clock: every frame advances it by MS milliseconds (e.g. 16.667),\n"
    "                frames are drawn as fast as they can be, and the script runs in lock\n"
    "                step with them: the same frames on every run\n"
    "  --record DIR  write every rendered frame as DIR/frame000001.png, frame000002.png, ...\n"
    "                (DIR is made when missing; frame files in it are overwritten)\n"
    "  --check       parse the data folder's script.txt, print every error as\n"
    "                script.txt:LINE: message, exit 1 if there was any, else 0;\n"
    "                opens no window and needs no display\n"
    "  --watch       reload the scene in the same window whenever script.txt or a file\n"
    "                the scene read is saved; a script with errors keeps the running\n"
    "                scene and its errors show over it until a save fixes them\n"
    "  --help        show this text\n"
    "  --commands    list the script commands: statement, keyword, argument count\n"
    "exit status: 0 done, 1 an error of the script, 2 a wrong command line,\n"
    "  3 no data folder or script.txt, 4 no window\n";

bool parseCount(const char *text, int32_t &value) {
    // strtol sets errno on overflow but doesn't clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // The whole text must be the number: "12x" stops at the x, and an empty text leaves end at its
    // start. The upper bound matters where long has 64 bits, since the cast to int32_t would
    // change the value. `value` is written only on success.
    if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > 2147483647L) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// A decimal number of milliseconds above 0: digits with at most one point, no sign or exponent.
bool parseMilliseconds(const char *text, double &value) {
    const char *point = std::strchr(text, '.');
    // The character test refuses "-5", "1e3", "inf" and "nan", which strtod would accept. A lone
    // "." fails for want of a digit and "1.2.3" for its second point, while ".5" and "5." pass.
    if (std::strspn(text, "0123456789.") != std::strlen(text) || !std::strpbrk(text, "0123456789") ||
        (point && std::strchr(point + 1, '.')))
        return false;
    value = std::strtod(text, nullptr);
    // Refuses "0.0", and a run of digits so long that it overflows to infinity. By then `value`
    // has already been overwritten, so the caller must not use it after false.
    return value > 0 && std::isfinite(value);
}

// An option that takes a value: what it expects (for the message) and how it is read.
struct ValueOption {
    const char *name;
    const char *expects;
    // Answers false to refuse the value; the option's field may have been changed by then.
    bool (*read)(const char *value, RunOptions &options);
};

constexpr ValueOption valueOptions[] = {
    {"--data", "a folder",
     [](const char *v, RunOptions &o) {
         o.dataFolder = v;
         return *v != '\0';
     }},
    {"--frames", "a whole number of frames above 0", [](const char *v, RunOptions &o) { return parseCount(v, o.frameLimit); }},
    {"--step", "a decimal number of milliseconds above 0, such as 16.667",
     [](const char *v, RunOptions &o) { return parseMilliseconds(v, o.stepMs); }},
    {"--record", "a folder",
     [](const char *v, RunOptions &o) {
         o.recordFolder = v;
         return *v != '\0';
     }},
};

// Fills the message and gives back the error result, so that a caller can refuse in a single
// return statement.
CommandLineResult refuse(std::string &message, const std::string &what) {
    message = "tessary: " + what + "\n" + usage;
    return CommandLineResult::error;
}

}  // namespace

// Arguments are taken from left to right and the first --help, --commands or mistake ends the
// reading, so `options` may be partly filled unless the result is run. A repeated value option
// keeps its last value.
CommandLineResult parseCommandLine(int argc, const char *const *argv, RunOptions &options, std::string &message) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            message = usage;
            return CommandLineResult::help;
        }
        if (arg == "--commands") {
            message = commandListing();
            return CommandLineResult::help;
        }
        // The options without a value share this path: the matching one gives the address of its
        // field, and null sends the argument on to the options that take a value.
        bool *flag = arg == "--batch" ? &options.batch : arg == "--check" ? &options.check : arg == "--watch" ? &options.watch : nullptr;
        if (flag) {
            *flag = true;
            continue;
        }
        const ValueOption *option = nullptr;
        for (const ValueOption &candidate : valueOptions)
            if (arg == candidate.name) option = &candidate;
        if (!option) return refuse(message, "unknown option '" + arg + "'");
        if (i + 1 == argc) return refuse(message, arg + " needs " + option->expects);
        // The next argument is taken as the value whatever it looks like: "--data --batch" names a
        // folder "--batch" and doesn't set the batch flag. The increment keeps the loop from
        // reading it again as an option.
        const char *value = argv[++i];
        if (!option->read(value, options))
            return refuse(message, arg + " needs " + option->expects + ", not '" + value + "'");
    }
    // Only once every option is sound: the recording's folder is made here, before any window.
    std::string why;
    // With --check the recording folder is not prepared, even when --record was given.
    if (!options.check && !options.recordFolder.empty() && !prepareRecordFolder(options.recordFolder, why))
        return refuse(message, why);
    return CommandLineResult::run;
}

}  // namespace tessary
