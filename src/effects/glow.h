// cGlow: the scene's objects drawn once more, lit only by their light maps, into a small
// texture that is blurred and added over the finished frame.
// Main thread. The one instance lives in the object table's cGlow slot and owns its glow
// texture (an entry of the texture table).
#pragma once

#include <cstdint>

#include "effects/screen_pass.h"

namespace tessary {

struct ClassRow;
struct Engine;

struct cGlow {
    explicit cGlow(Engine &owner) : engine(&owner) {}
    ~cGlow();  // frees the glow texture
    cGlow(const cGlow &) = delete;
    cGlow &operator=(const cGlow &) = delete;

    Engine *engine;                   // owner
    int32_t texture = 0;              // texture index of the glow texture; 0 none yet
    float color[4] = {1, 1, 1, 0.3f};  // alpha: weight of each blur sample; red, green, blue unused
    bool active = false;
    int32_t size = 512;               // side of the square glow texture when it is created
    int32_t samples = 4;              // blur samples per direction ("numelems")
    int32_t offset = 2;               // spacing of the blur samples, in half-texels
    EffectTarget target;              // where the passes draw
};

// "new cGlow": 1 when created, 0 when one exists.
int32_t newGlow(Engine &engine);
// The glow's commands (the instance number is ignored); false when the name holds none of
// its keywords.
bool handleGlowCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// Before the frame's clear: the light-mapped scene into the glow texture, blurred.
void drawGlowPrepass(Engine &engine);
// After the scene: the glow texture added over the frame.
void drawGlowComposite(Engine &engine);

// The class's row in the engine's table of classes.
extern const ClassRow glowRow;

}  // namespace tessary
