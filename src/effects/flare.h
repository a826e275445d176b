// cFlare: a lens flare. A bright, camera-facing textured square at a point of the scene,
// free or on vertices of an object, optionally followed by a lens pattern on the screen: a
// veil over the whole screen and discs strung along the line from the flare through the
// screen centre. A flare can hide behind scene geometry, fading in and out by reading back
// the depth buffer at its pixel.
// Main thread. Flares live in the object table's cFlare range (slots 0..198); a flare holds
// texture indices and an object index, and owns neither.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

constexpr int flareListSize = 199;  // textures, emission points, fade levels, offsets

// An emission point of an attached flare: a vertex of one of the object's mesh groups.
struct FlarePoint {
    int16_t group = 0;   // MeshGroup index
    int16_t vertex = 0;  // vertex index in the group
};

struct cFlare {
    explicit cFlare(Engine &owner);

    Vec3 position;                  // flare centre; script z negated
    bool active = false;            // drawn only when set
    Engine *engine;                 // owner
    float color[4] = {1, 1, 1, 1};  // tint of square, veil and flare-coloured discs; alpha: visibility at each draw
    float size = 0;                 // half-extent of the square along the camera's right and up axes
    float lensIntensity = 0;        // strength of the lens pattern; 0 none
    int16_t lensSet = 0;            // disc pattern 0..5; other values draw no discs
    int32_t object = -1;            // cObject the flare is attached to; -1 free
    std::array<int16_t, flareListSize> textures{};  // texture indices cycled through
    int16_t textureCount = 0;       // entries of textures in use
    int16_t currentTexture = 0;     // entry of textures drawn now
    std::array<FlarePoint, flareListSize> points{};  // emission points of an attached flare
    int16_t pointCount = 0;
    int32_t nextChange;             // engine tick after which the texture changes
    int16_t changePeriod = 10;      // milliseconds between texture changes; 0 never
    int32_t nextFade;               // engine tick after which the next fade step happens
    int16_t fadePeriod = 10;        // milliseconds between fade steps ("speed")
    int16_t fadeStep = 25;          // change of a fade level per step
    float veil = 1;                 // strength of the full-screen veil relative to the lens intensity
    bool lensFilled = false;        // discs bright in the centre (else at the rim)
    int16_t lensSegments = 6;       // rim vertices of each disc
    std::array<int16_t, flareListSize> fade{};  // visibility 0..255 per emission point; entry 0 for a free flare
    std::array<Vec3, flareListSize> offsets{};  // per emission point, added to the vertex (whole numbers)
    int32_t testMode;               // 0 no depth test, 1 depth test, 2 depth read-back with fading
};

// "new cFlare": a flare in the first empty slot, attached to object a1 (-1 free); the slot
// or -1 when all 199 exist.
int32_t newFlare(Engine &engine, int32_t object);
// The commands of flare args[0]; false when the name holds none of the keywords.
bool handleFlareCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The transparent pass's flares, in slot order. Expects the view transform loaded, the frame's
// frustum planes and the pass's additive blending.
void drawFlares(Engine &engine);
// Draws one flare; false when it is inactive or outside the view.
bool drawFlare(Engine &engine, cFlare &flare);

// The texture animation: once `now` has passed nextChange, the next texture of the list.
void updateFlareTexture(cFlare &flare, int32_t now);

// The class's row in the engine's table of classes.
extern const ClassRow flareRow;

}  // namespace tessary
