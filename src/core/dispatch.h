// Scene command dispatch: every command of the script reaches the engine here.
// Main thread, inside the command ring's poll, between frames.
#pragma once

#include <cstdint>
#include <string>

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

// What to tell the user when dispatch did not recognise a command: the files a load looked
// for, the faces a sky box misses, or the statement that has no such command.
std::string unrecognizedText(const Engine &engine, uint8_t kind, const char *name);

// A load finds its file by trying the extensions gfx, 3ds, obj, png, jpg, vp and fp in turn.
// What to say when none of them is in the data folder: 'no file "grond" (looked for
// grond.gfx, .3ds, .obj, .png, .jpg, .vp, .fp in DATA)'.
std::string missingLoadText(const std::string &name, const std::string &dataFolder);
// True when a load of name finds a file in the data folder.
bool loadFileExists(const std::string &name, const std::string &dataFolder);

}  // namespace tessary
