// cTexgfx: texture graphics on one face set of one object. Texture animation through a
// list, scrolling of the group's texture coordinates, and the scene rendered into one of the
// face set's textures from a chosen camera (mirrors, monitor screens) or, in mode 999, into
// the object's cube map from its own origin (dynamic reflections).
// Main thread: the updates run among the frame loop's per-frame updates, the renders in
// prepareFrame before the frame's clear. Owned by the object table's cTexgfx range (slots
// 1202..1400); the textures it writes belong to the texture table.
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"
#include "effects/offscreen.h"

namespace tessary {

struct ClassRow;
struct Engine;

constexpr int maxTexgfxTextures = 199;  // entries of the animation list
constexpr int32_t cubeMapMode = 999;    // mode of the cube-map render

// View rotations (x, y, z degrees) of the cube-map render's six faces, in GL's face order
// +X, -X, +Y, -Y, +Z, -Z.
constexpr Vec3 cubeFaceAngles[6] = {{180, -90, 0}, {180, 90, 0}, {-90, 0, 0}, {90, 0, 0}, {180, 0, 0}, {180, 180, 0}};

struct cTexgfx {
    cTexgfx(Engine &owner, int32_t object);

    Engine *engine;                // owner
    int32_t object;                // cObject index
    int32_t group = 0;             // MeshGroup of that object
    int32_t faceSet = 0;           // FaceSet of that group
    int32_t mode = 0;              // targeted texture: 1..4 a role, 1001.. entry mode - 1000,
                                   // 999 the cube map, anything else the base texture
    bool active = false;
    bool animating = false;        // texture animation on
    int16_t textureCount = 0;      // entries of textures in use
    int16_t changePeriod = 10;     // milliseconds between texture changes
    int32_t nextChange;            // engine tick after which the next change comes
    std::array<int16_t, maxTexgfxTextures> textures{};  // texture indices to cycle through
    int16_t currentTexture = 0;    // next list entry to apply
    bool shifting = false;         // texture scrolling on
    int16_t shiftPeriod = 10;      // milliseconds between shifts
    int32_t nextShift;             // engine tick after which the next shift comes
    float shiftU = 0;              // added to every u coordinate per shift
    float shiftV = 0;              // added to every v coordinate per shift
    bool rendering = false;        // render to texture on
    Vec3 cameraPosition;           // planar: the view translation; mode 999: per-axis
                                   // multipliers of the main view translation, 0 the origin
    Vec3 cameraAngles;             // planar: view rotation in degrees about x, y, z
    int32_t fieldOfView = -1;      // planar: degrees; -1 keeps the engine's fov
    int32_t renderPeriod = 10;     // milliseconds between renders
    int32_t nextRender;            // engine tick at or after which the next render comes
    bool missingCubeMapTold = false;  // the faces of a cube map to render into were said missing
    Offscreen offscreen;           // what the renders draw through, where the driver has it
};

// "new cTexgfx": an instance on object (low 8 bits) in the first empty slot; its index or -1.
int createTexgfx(Engine &engine, int32_t object);
// The texture-graphics commands; args[0] is the instance's index. Every name is accepted
// with result 0; an empty slot does nothing.
bool handleTexgfxCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// Per-frame update: texture animation and scrolling of every instance.
void updateTexgfx(Engine &engine);
// The renders to texture of every instance whose rendering is on, before the frame's clear.
// Leaves the camera, window size, projection, filter mode and viewport as it found them.
void renderTexgfxTargets(Engine &engine);

// The class's row in the engine's table of classes.
extern const ClassRow texgfxRow;

}  // namespace tessary
