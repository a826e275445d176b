// cBlur: frame feedback. The previous frame, captured into a texture, is drawn tinted and
// optionally scaled behind the next one, so that what moves leaves fading trails.
// Main thread. The one instance lives in the object table's cBlur slot and owns its capture
// texture (an entry of the texture table).
#pragma once

#include <cstdint>

namespace tessary {

struct ClassRow;
struct Engine;

struct cBlur {
    explicit cBlur(Engine &owner) : engine(&owner) {}
    ~cBlur();  // frees the capture texture
    cBlur(const cBlur &) = delete;
    cBlur &operator=(const cBlur &) = delete;

    Engine *engine;                           // owner
    int32_t duration = 0;                     // frames between two captures
    int32_t frameCounter = 0;                 // frames since the last capture
    int32_t texture = 0;                      // texture index of the capture; 0 none yet
    float scale[2] = {1, 1};                  // half-width and half-height of the background quad (1, 1: the screen)
    float color[4] = {0.5f, 0.5f, 0.5f, 1};   // tint of the background quad
    bool active = false;
};

// "new cBlur": 1 when created, 0 when one exists.
int32_t newBlur(Engine &engine);
// The blur's commands (the instance number is ignored); false when the name holds none of
// its keywords.
bool handleBlurCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// After the frame's clear: the last capture, tinted, behind the new frame.
void drawBlurBackground(Engine &engine);
// After the scene: every duration-th frame is captured.
void drawBlurCapture(Engine &engine);

// The class's row in the engine's table of classes.
extern const ClassRow blurRow;

}  // namespace tessary
