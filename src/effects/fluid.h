// cFluide: a fluid surface. One square grid group of a cObject (n x n vertices row by row,
// heights in y) follows a discrete wave equation: every interior vertex accelerates by the
// Laplacian of the heights around it. Oscillating sources ("addimpulse") and one-off kicks
// ("addperturb") disturb it. Main thread. Owned by the object table's cFluide range (slots
// 0..198); owns its cells, while the heights shown are the group's own positions.
#pragma once

#include <cstdint>
#include <vector>

namespace tessary {

struct ClassRow;
struct Engine;
struct MeshGroup;

// A cell driven by "addimpulse": its height follows sin(frequency * phase) * amplitude.
struct FluidSource {
    int32_t vertex;   // index in the group
    float amplitude;
    float frequency;  // per unit of phase
};

struct cFluide {
    // The cells, one per vertex of the group, as flat arrays.
    std::vector<float> velocity;       // vertical velocity
    std::vector<float> height;         // the cell's height, copied into the grid after a step
    std::vector<FluidSource> sources;  // the cells that are sources, each vertex once
    Engine *engine = nullptr;          // owner
    int32_t endTime = 0;               // `now` after which the sources stop; 0 not yet fixed
    int32_t nextStep = 0;              // `now` from which the next step may run; 0 not yet fixed
    bool sourcesOn = true;             // sources drive their cells
    int32_t period = 10;               // ms between steps ("speed")
    int32_t object = 0;                // cObject slot whose group is animated
    int32_t group = 0;                 // MeshGroup within that object
    int32_t vertexCount = 0;           // vertices of the group at set-up
    int32_t gridSide = 0;              // n: the truncated square root of vertexCount
    int32_t duration = 2000;           // ms the sources run once fixed
    float waveWeight = 0.0002f;        // divisor of the Laplacian term; 0 no waves
    float phase = 0;                   // time of the sources
    float waveTime = 0.004f;           // added to phase on every update; the integration step
    bool setUp = false;                // bound to a grid group of at least 2 x 2 vertices
    bool upsideDown = false;           // the grid's rows run toward +z: normals and cells turned over
    bool overflowed = false;           // its heights once overflowed and were reset (reported once)
    bool active = false;               // stepped only when set
};

// Creates a fluid surface in the first empty slot and binds it to group 0 of `object`; the
// slot, or -1 when all 199 are taken.
int createFluid(Engine &engine, int32_t object);
// Binds the fluid to a group with fresh cells and upward normals. Nothing changes when it
// is bound to that group already and the group is unchanged. A group that is missing or
// holds fewer than four vertices leaves the fluid unbound.
void setUpFluid(cFluide &fluid, int32_t object, int32_t group);

// The fastest waves the step carries without growing: waveTime^2 / waveWeight at most this.
constexpr float maxWaveSpeed = 0.5f;

// The frame loop's update: every fluid surface below the class count.
void updateFluids(Engine &engine);
// Advances the phase and, when the step timer is due, steps the wave equation, then grid
// normals and the group's position and normal buffers.
void updateFluid(Engine &engine, cFluide &fluid);
// The wave step alone: sources, interior cells, the copy into the grid. False when a height
// came out infinite or NaN.
bool stepFluidWaves(cFluide &fluid, MeshGroup &grid);

// The fluid commands; args[0] is the fluid's index. False when the name holds no keyword.
bool handleFluidCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow fluidRow;

}  // namespace tessary
