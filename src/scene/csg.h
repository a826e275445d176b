// cCSG: the constructive solid geometry of two objects, worked out per pixel with the
// stencil and depth buffers: their intersection, or the second object with the first
// carved out. Both operands are marked so that the ordinary opaque pass skips them.
// Main thread, GL context current. Owned by the object table's cCSG range (slots 0..198);
// it holds its operands' slots, not the objects.
#pragma once

#include <cstdint>

namespace tessary {

struct ClassRow;
struct Engine;

struct cCSG {
    cCSG(Engine &owner, int32_t a, int32_t b) : objectA(a), objectB(b), engine(&owner) {}

    int32_t objectA;        // first operand, a cObject slot
    int32_t objectB;        // second operand, a cObject slot; visible only through the CSG
    bool intersect = true;  // true: A and B intersected; false: B with A carved out
    bool active = false;    // the combination is drawn
    Engine *engine;         // owner
};

// A CSG of objects a and b in the first empty slot 0..198, inactive; the slot, or -1.
int createCsg(Engine &engine, int a, int b);
// Marks both operands and starts drawing; false, changing nothing, unless both operand
// slots lie below the object count and are occupied.
bool activateCsg(cCSG &csg);
// Unmarks the operands that exist and frees slot i. Returns 1 (0 outside the range).
int deleteCsg(Engine &engine, int slot);

// Every active CSG whose operands exist, the first 63 in slot order, drawn into the depth
// buffer as the opaque objects are, so that objects drawn after them hide them or are hidden,
// and shadows fall on them. Expects the cleared depth buffer of the view (nothing drawn into
// it yet) and the client arrays enabled. Leaves the stencil buffer clear and GL state as it
// found it.
void drawCsgs(Engine &engine);

// The CSG commands: args[0] is the slot, args[1..4] a1..a4. An empty slot accepts any name
// and does nothing; otherwise false when the name holds no keyword of the table.
bool handleCsgCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow csgRow;

}  // namespace tessary
