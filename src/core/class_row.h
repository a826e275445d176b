// A scene class as the engine sees it: one constant row in the class's own module with its
// script names, its command table and its per-frame hooks. The engine reaches every class
// through the one array of rows (classRows), in the order it runs them: dispatch, the frame
// loop, clean-up and the command listing walk that array and name no class.
// Main thread, except the tables, which are constant.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/command_tables.h"
#include "core/dispatch.h"
#include "core/types.h"

namespace tessary {

struct Engine;

// The passes of a frame in the order they are drawn; within a pass the classes draw in the
// order of their rows.
enum class RenderPass : uint8_t {
    none,             // an unused hook
    targets,          // off-screen views the frame shows (render to texture)
    prepass,          // screen effects' work before the frame is cleared
    background,       // on the cleared frame, before the scene
    lights,           // light positions in the view transform
    sky,              // behind everything
    combinations,     // CSG, on the empty depth buffer; from here on only when objects exist
    opaque,           // the objects
    shadows,          // stencil shadows on what stands
    transparentSets,  // the objects' transparent sets
    additive,         // flares and particles: blended, depth-tested, no depth writes
    composite,        // screen effects added over the finished scene
    capture,          // the finished frame kept for the next one
    geometryOverlay,  // the debug overlay of the I key, without depth
};

using FrameHook = void (*)(Engine &);

// What core does with the scene's mesh objects without knowing their class: camera, view and
// light changes mark them for a new visibility pass, the "draw", "shader", "vprog" and "fprog"
// scene commands and the draw-mode key reach them, and the camera collides with them, picks
// them and turns the one in focus. The object class gives these through its row. An index
// is an object's slot; one without an object is ignored.
struct ObjectHooks {
    FrameHook markChanged;  // sets every object's update mark
    void (*setPrimitive)(Engine &, int32_t primitive);  // every object draws with it
    // Gives object index the vertex (or fragment) program id; nothing for id -1.
    void (*attachProgram)(Engine &, int32_t index, bool fragment, int32_t id);
    // Undoes the axes of the camera's move from oldT to newT that enter the box of a visible
    // group of a solid object; true when one was hit.
    bool (*collide)(const Engine &, Vec3 &newT, const Vec3 &oldT);
    // The first solid object whose box, grown by 1, holds the world point; -1 none.
    int32_t (*pick)(const Engine &, double x, double y, double z);
    // Mouse look on object index: its rotation grows by (pitch, yaw) degrees.
    void (*turn)(Engine &, int32_t index, float pitch, float yaw);
};

struct PassHook {
    RenderPass pass = RenderPass::none;
    FrameHook draw = nullptr;
};

// A name a class answers in the `new`, `delete` or `status` statement. The rank is its place
// in that statement's matching order, which the engine's own names share.
struct GenericCommand {
    uint8_t statement;  // kindNew, kindDelete or kindStatus
    uint8_t rank;
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    int32_t (*run)(Engine &, const float *a);
};

struct ClassRow {
    const char *statement;  // the script word of its commands: "object", "light", ...
    uint8_t kind;           // its command kind, 1..16
    uint8_t listRank;       // its table's place in the command listing, after the scene's
    std::span<const GenericCommand> generic;
    // Runs one of its commands: false when the name holds none of its keywords.
    bool (*commands)(Engine &, const char *name, const float args[5], int32_t &result);
    CommandList (*commandList)();
    FrameHook update = nullptr;   // every idle pass of the loop, drawn or not
    std::array<PassHook, 3> draws{};
    FrameHook presented = nullptr;  // after the frame is on screen
    FrameHook teardown = nullptr;   // frees every instance, as "delete all" does
    // Makes an instance from a mesh file (gfx, 3ds, obj) that exists at path: its slot or -1.
    int32_t (*loadMesh)(Engine &, const char *name, const std::string &path) = nullptr;
    // What to say of a name that holds none of its keywords, when the class knows better than
    // the listing of its keywords; empty otherwise.
    std::string (*unmatchedText)(const Engine &, const char *name) = nullptr;
    const ObjectHooks *objects = nullptr;  // the mesh objects' class only
};

// Every class, in the order the engine runs them. Defined by the one table of classes.
std::span<const ClassRow *const> classRows();

// The names of the `new`, `delete` or `status` statement in matching order: every class's
// and the engine's own.
std::span<const GenericCommand> genericCommands(uint8_t statement);

// The row of a command kind, or null.
const ClassRow *classRowOfKind(uint8_t kind);

// The hooks of the class of mesh objects, which the table always holds.
const ObjectHooks &objectHooks();

// The rows' hooks, in row order.
void updateClasses(Engine &engine);
void drawClasses(Engine &engine, RenderPass pass);
void presentClasses(Engine &engine);
void tearDownClasses(Engine &engine);

// ---- Helpers for the rows' generic commands and teardown. ----

// Frees an instance of a class range with what it owns; a[0] is the index within the range.
// An index outside the range answers 0.
template <typename Range>
int32_t deleteFrom(Range &range, const float *a) {
    const int index = truncateToInt(a[0]);
    if (index < 0 || index >= range.capacity) return 0;
    if (auto *instance = range.at(index)) instance->active = false;
    range.remove(index);
    return 1;
}

template <typename Single>
int32_t deleteSingle(Single &single) {
    single.instance.reset();
    return 1;
}

// The active flag of instance a[0]; 0 for an empty slot or an index outside the range.
template <typename Range>
int32_t activeFlag(const Range &range, const float *a) {
    const auto *instance = range.at(truncateToInt(a[0]));
    return instance && instance->active ? 1 : 0;
}

template <typename Single>
int32_t singleActiveFlag(const Single &single) {
    return single.instance && single.instance->active ? 1 : 0;
}

// Frees every slot of a class range and forgets its count.
template <typename Range>
void freeRange(Range &range) {
    for (auto &slot : range.slots) slot.reset();
    range.count = 0;
}

}  // namespace tessary
