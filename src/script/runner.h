// The script runner: script start-up on the main thread and the ring poll of the frame loop.
#pragma once

#include <cstdint>

namespace platform {
struct Thread;
}

namespace tessary {

struct Engine;

struct ScriptRunner {
    platform::Thread *thread = nullptr;  // the script thread, or none
    Engine *engine = nullptr;            // the engine that owns the runner
    bool running = false;                // the frame loop polls the ring while set
    int32_t nextPollTime = 0;            // engine `now` at or after which the ring is drained
    int32_t pollInterval = 10;           // milliseconds
};

// Reads and parses script.txt from the data folder and starts the script thread.
void startScript(Engine &engine);
// Drains the command ring at most once per poll interval.
void pollCommands(ScriptRunner &runner);
// Discards a runner: clears its running flag and closes its thread handle without waiting.
void discardRunner(ScriptRunner &runner);

}  // namespace tessary
