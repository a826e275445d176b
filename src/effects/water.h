// cWater: a rippling water surface. One square grid group of a cObject (n x n vertices row
// by row, heights in y) is stepped on a timer as a spring network, every vertex pulled
// towards its eight neighbours and towards height 0, and lifted by drops on a second timer.
// Main thread. Owned by the object table's cWater range (slots 0..198); owns the velocity
// and force arrays, while the heights are the group's own positions.
#pragma once

#include <cstdint>
#include <vector>

namespace tessary {

struct ClassRow;
struct Engine;
struct MeshGroup;

struct cWater {
    bool active = false;          // stepped only when set
    int32_t object = 0;           // cObject slot whose group is animated
    int32_t group = 0;            // MeshGroup within that object
    int16_t gridSide = 16;        // n: the truncated square root of the group's vertex count
    int16_t stepPeriod = 10;      // ms between steps
    int16_t dropPeriod = 10;      // ms between drops
    int16_t dropX = -1;           // column of the drop; negative: random each time
    int16_t dropY = -1;           // row of the drop; negative: random each time
    int16_t dropMode = 0;         // 0 a 2 x 2 block, 1 a row segment, 2 one vertex; others none
    float dropHeight = 30.0f;     // height a drop sets
    Engine *engine = nullptr;     // owner
    int32_t vertexCount = 0;      // vertices of the group at set-up
    int32_t nextDrop = 0;         // `now` after which the next drop falls
    int32_t nextStep = 0;         // `now` from which the next step may run
    bool setUp = false;           // bound to a grid group of at least 2 x 2 vertices
    bool upsideDown = false;      // the grid's rows run toward +z: normals and cells turned over
    bool overflowed = false;      // its heights once overflowed and were reset (reported once)
    float stiffness = 0.02f;      // accumulated force to velocity change; within stableStiffness
    std::vector<float> velocity;  // per vertex of the group, vertical
    std::vector<float> force;     // per vertex of the group, rebuilt every step
};

// Creates a water surface in the first empty slot and binds it to group 0 of `object`; the
// slot, or -1 when all 199 are taken.
int createWater(Engine &engine, int32_t object);
// Binds the water to a group of an object. Nothing changes when it is bound to that group
// already and the group is unchanged. A group that is missing, holds fewer than four vertices
// or was cut at the most vertices a group holds leaves the water unbound: it is not stepped
// until bound again. A stiffness outside the stable range of the new grid is clamped.
void setUpWater(cWater &water, int32_t object, int32_t group);

// The largest stiffness for which the spring step on an n x n grid lets every ripple die down.
float stableStiffness(int32_t n);

// The frame loop's update: every water surface below the class count.
void updateWaters(Engine &engine);
// When the step timer is due: a drop when the drop timer is due too, the spring step, grid
// normals, and the group's position and normal buffers.
void updateWater(Engine &engine, cWater &water);
// The spring step alone: forces from the eight neighbours, velocities, heights. False when a
// height came out infinite or NaN.
bool stepWaterSprings(cWater &water, MeshGroup &grid);

// The water commands; args[0] is the water's index. False when the name holds no keyword.
bool handleWaterCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow waterRow;

}  // namespace tessary
