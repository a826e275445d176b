// cFramer: the key-frame animator. It moves the camera or one object along a path through its
// keys, one animation frame per interval, interpolating position and rotation with cubic
// Hermite curves, and draws its path in the debug overlay.
// Main thread. Owned by the object table's cFramer range (slots 1805..2003); each animator
// owns its keys and holds its target object by slot index.
#pragma once

#include <cstdint>
#include <vector>

#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

struct FramerKey {
    int16_t frame = 0;     // absolute frame number of the key
    Vec3 position;         // position at the key, as the script gives it
    Vec3 rotation;         // rotation at the key, degrees
    Vec3 positionTangent;  // computed by prepare
    Vec3 rotationTangent;  // computed by prepare
};

struct cFramer {
    cFramer(Engine &owner, int32_t target);

    bool active = false;           // the animator advances
    bool loop = false;             // restart from frame 0 after the last frame
    int32_t interval = 10;         // milliseconds between two animation frames ("speed")
    int32_t target;                // negative: the camera; 0..198: that cObject
    Engine *engine;                // owner
    int32_t nextUpdate;            // engine tick at or after which the next frame is produced
    std::vector<FramerKey> keys;   // the key frames in order; key count is keys.size()
    bool freeAngle = false;        // only the position is animated
    float positionTension = 0.7f;  // scale of the position tangents ("trimpos")
    float rotationTension = 0.7f;  // scale of the rotation tangents ("trimangle")
    int16_t totalFrames = 0;       // frame number given to the most recently appended key
    bool prepared = false;         // the closing key is appended and the tangents computed
    int32_t currentFrame = 0;      // the next frame to produce
};

// One produced animation frame.
struct FramerPose {
    Vec3 position;
    Vec3 rotation;  // meaningful only when the animator's freeAngle is clear
};

// The key count is a 16-bit number; one place stays free for the closing key.
constexpr int maxFramerKeys = 32767;

// "new cFramer": an animator in the first empty slot, aimed at target; its index or -1.
int createFramer(Engine &engine, int32_t target);
// The animator commands; args[0] is the animator's index. False when the name holds no
// keyword of the table; an empty slot accepts any name and does nothing. Result 0.
bool handleFramerCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// Appends the closing key (once) and computes the tangents; restarts at frame 0 and makes
// the animator active. Nothing with fewer than two keys.
void prepareFramer(cFramer &framer);
// One step at engine tick now: true when a new frame was produced, with its pose.
bool advanceFramer(cFramer &framer, int32_t now, FramerPose &pose);
// The frame loop's animator step: every animator advances and writes its frame into its
// target object or the camera.
void advanceFramers(Engine &engine);
// Debug overlay mode 4: every animator's path with its keys labelled.
void drawAnimatorPaths(Engine &engine);

// The class's row in the engine's table of classes.
extern const ClassRow framerRow;

}  // namespace tessary
