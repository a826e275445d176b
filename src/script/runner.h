// The script runner: script start-up and the script thread (started from the main thread),
// and the frame loop's poll of the command ring (main thread). The runner lives in slot 1604
// of the object table; the script thread never touches it, only the session both share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "script/interpreter.h"
#include "script/parser.h"

namespace platform {
struct Thread;
}

namespace tessary {

struct Engine;

struct ScriptRunner {
    platform::Thread *thread = nullptr;       // the script thread, or none
    Engine *engine = nullptr;                 // the engine that owns the runner
    bool running = false;                     // the frame loop polls the ring while set
    int32_t nextPollTime = 0;                 // engine `now` at or after which the ring is drained
    int32_t pollInterval = 10;                // milliseconds
    std::shared_ptr<ScriptSession> session;   // the script, shared with the script thread
};

// The scene command dispatcher's shape: recognised or not, and the command's result.
using Dispatcher = bool (*)(Engine &engine, uint8_t kind, const char *name, const float args[5], int32_t &result);

// Stack the script thread asks for, in bytes. The interpreter does not recurse, so any
// script runs in it.
constexpr size_t scriptStackSize = 64000;

// True when the data folder holds a script.txt the engine reads; otherwise why not, in
// problem: the folder or the file is missing, or the file is refused (not a regular file,
// too large).
bool findScript(const std::string &dataFolder, std::string &problem);
// Reads and parses script.txt from the data folder and, when the parse is clean, starts the
// script thread and keeps the runner in slot 1604. A runner already there is discarded first
// and its script stopped.
void startScript(Engine &engine);
// The same for a script already parsed; none: no script.txt, the engine runs without a script.
void startParsedScript(Engine &engine, std::optional<ParseResult> parsed);
// Shows the parse's messages and asks the frame loop to end when it says so; when the parse
// is clean, compiles it and starts the script thread. False when no script is to run.
bool launchScript(ScriptRunner &runner, ParseResult parsed);
// Drains the command ring at most once per poll interval of engine time, through `dispatch`.
void pollCommands(ScriptRunner &runner);
// Executes the pending commands in ring order through dispatcher. An unrecognised command
// stops all polling, shows a message and asks the frame loop to end. Returns at once when a
// command discarded the runner itself.
void drainCommands(ScriptRunner &runner, Dispatcher dispatcher);
// Main thread, while a command of the ring runs: true when a command that `is` picks waits
// in the ring behind it (a command that runs long, the bake, looks for "scene stop").
bool commandWaiting(const ScriptRunner &runner, bool (*is)(uint8_t kind, const char *name));
// Most times a frame serves a script that waits only for the ring, under the lock step.
constexpr int32_t servicesPerFrame = 1000;

// Under the lock step, after the frame's poll: a script that waits only for the command ring
// (a result, or room in it) is served at once, through dispatcher, and goes on, up to
// servicesPerFrame times; so the clock steps only once the script waits for time (a sleep)
// or ends, and a script's set-up of loads and news takes one frame, not one per result.
void serveWithinFrame(Engine &engine, Dispatcher dispatcher);
// Stops the runner's script: its thread ends at its next step, also when it waits in the
// lock step.
void stopScript(ScriptRunner &runner);
// Discards a runner: clears its running flag and closes its thread handle without waiting.
// The script thread runs on with the session it shares.
void discardRunner(ScriptRunner &runner);

}  // namespace tessary
