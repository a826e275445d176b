// cDeform: animates one cObject by repeating small changes on a timer: scaling its mesh,
// shifting the colour of its first face set, spinning and moving it. Several deformers may
// drive one object. Main thread. Owned by the object table's cDeform range (slots 0..198);
// holds the object's slot, never the object.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

struct cDeform {
    bool active = false;                        // ticks only when set
    Engine *engine = nullptr;                   // owner
    int16_t object = 0;                         // cObject slot it drives
    int16_t period = 10;                        // ms between ticks ("speed")
    int32_t nextTick = 0;                       // `now` from which the next tick may run
    float scaleFactor[3] = {1, 1, 1};           // per-axis factors the mesh is multiplied by per tick
    bool scaling = false;                       // scale animation on
    float scaleStep = 0;                        // added to each nonzero factor before a tick's scaling
    bool blending = false;                      // colour animation on
    float colorStep[4] = {1, 1, 1, 1};          // added to the first face set's diffuse RGBA per tick
    bool fading = false;                        // its alpha below 1 put the first face set in the transparent pass
    bool wasTransparent = false;                // that face set's pass before, given back at alpha 1
    bool spinning = false;                      // rotation animation on
    bool moving = false;                        // translation animation on
    Vec3 spin;                                  // degrees added to the rotation per tick (z subtracted)
    Vec3 move;                                  // units added to the position per tick (z subtracted)
};

// Creates a deformer of object slot `object` (truncated to 16 bits) in the first empty slot;
// the slot, or -1 when all 199 are taken.
int createDeformer(Engine &engine, int32_t object);

// The frame loop's update, last of the per-frame updates: every deformer below the count.
void updateDeformers(Engine &engine);
// One tick when the timer is due and the object exists and is active.
void updateDeformer(Engine &engine, cDeform &deformer);

// The deformer commands; args[0] is the deformer's index. False when the name holds no keyword.
bool handleDeformCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow deformRow;

}  // namespace tessary
