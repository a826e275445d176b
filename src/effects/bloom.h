// cBloom: the bright parts of the picture, found with a colour threshold, blurred and added
// over the finished frame. The picture is a second, small rendering of the scene made before
// the frame, or (fullscreen) the finished frame itself, whose bloom then shows one frame late.
// Main thread. The one instance lives in the object table's cBloom slot and owns its two
// textures (entries of the texture table).
#pragma once

#include <cstdint>
#include <string>

#include "effects/screen_pass.h"

namespace tessary {

struct ClassRow;
struct Engine;

struct cBloom {
    explicit cBloom(Engine &owner) : engine(&owner) {}
    ~cBloom();  // frees both textures
    cBloom(const cBloom &) = delete;
    cBloom &operator=(const cBloom &) = delete;

    Engine *engine;                             // owner
    int32_t size = 512;                         // side of the square bloom texture when it is created
    float threshold[4] = {0.5f, 0.5f, 0.5f, 1};  // colour subtracted in the bright pass ("color")
    int32_t samples = 4;                        // blur samples per direction
    int32_t offset = 2;                         // spacing of the blur samples, in half-texels
    float weight = 0.3f;                        // alpha of each blur sample
    bool active = false;
    bool fullscreen = false;                    // work from the finished frame
    int32_t bloomTexture = 0;                   // texture index of the blurred bright image; 0 none yet
    int32_t captureTexture = 0;                 // texture index of the frame capture; 0 none yet
    // The fullscreen capture waiting for its bright pass, and the window size it holds.
    bool capturePending = false;
    int32_t capturedWidth = 0, capturedHeight = 0;
    EffectTarget target;                        // where the passes draw
};

// True when the driver's extension string offers what the bright pass needs: texture
// combining on several texture units.
bool bloomSupported(const std::string &extensions);

// "new cBloom": 1 when created, 0 when one exists.
int32_t newBloom(Engine &engine);
// The bloom's commands (the instance number is ignored); false when the name holds none of
// its keywords.
bool handleBloomCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// Before the frame's clear: the scene drawn small, its bright parts blurred; in fullscreen
// mode, the bright parts of the frame captured last time, blurred.
void drawBloomPrepass(Engine &engine);
// After the scene: the bloom added over the frame; in fullscreen mode the frame is captured
// first and the bloom added is that of the frame before.
void drawBloomComposite(Engine &engine);

// The class's row in the engine's table of classes.
extern const ClassRow bloomRow;

}  // namespace tessary
