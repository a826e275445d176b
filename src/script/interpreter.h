// The interpreter: runs a compiled script once, on the script thread. Values are 32-bit
// floats; every evaluated node keeps its latest value in its value field. Scene statements
// become commands posted through the session's command ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "script/command_ring.h"
#include "script/compiler.h"
#include "script/tree.h"

namespace tessary {

// One run of one script: its tree and code, its command ring and its run flag. Shared by the
// script runner (main thread) and the script thread, and freed when both are done with it,
// so neither can outlive what the other still uses.
struct ScriptSession {
    std::unique_ptr<ScriptProgram> program;  // the tree and the symbol table
    ScriptCode code;                         // what the interpreter runs
    CommandRing ring;                        // commands to the main thread
    std::atomic<bool> runFlag{false};        // set while the script is to run
    uint32_t randomSeed = 1;                 // seed of the script thread's random generator
};

// Deepest nesting of function calls; a call beyond it stops the script with a message.
constexpr int32_t maxCallDepth = 10000;

// In lock step, a script that runs this many loop rounds and calls without blocking pauses
// until the next frame, so that frames advance at the same points on every run.
constexpr int64_t stepsBetweenPauses = 1000000;

// Runs the session's code from the start until it ends, returns from the top level, calls
// too deep, or the run flag is cleared. An exit statement ends the process.
void runScript(ScriptSession &session);

}  // namespace tessary
