// The object commands of the script ("object n name (a1, a2, a3, a4)"). Main thread.
#pragma once

#include <cstdint>

namespace tessary {

struct ClassRow;
struct Engine;
struct ObjectHooks;

// args[0] is the object slot, args[1..4] a1..a4. An empty slot accepts any name and does
// nothing; otherwise false when the name holds no keyword of the table. Result 0.
bool handleObjectCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow objectRow;
// What core does with the objects (object_hooks.cpp); the row gives it.
extern const ObjectHooks objectClassHooks;

}  // namespace tessary
