// Scene command dispatch: every command of the script reaches the engine here.
// Main thread, inside the command ring's poll, between frames.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;

// Command kinds: 0 scene, 1..16 a class, 50 load, 51 delete, 52 new, 53 status.
enum CommandKind : uint8_t {
    kindScene = 0,
    kindLoad = 50,
    kindDelete = 51,
    kindNew = 52,
    kindStatus = 53,
};

// Executes one command; false when the command is not recognised. result receives the
// command's integer answer (0 unless the command has one).
bool dispatch(Engine &engine, uint8_t kind, const char *name, const float args[5], int32_t &result);
// True when the command is "scene stop" (the scene command it names is "stop").
bool isStopCommand(uint8_t kind, const char *name);

}  // namespace tessary
