// cSkybox: six textured squares forming a cube round the eye that turns with the camera but
// never moves with it, so its pictures seem infinitely far away. Main thread. Owned by the
// object table's sky-box slot (1600); holds texture indices, the texture table owns the
// textures.
#pragma once

#include <cstdint>

namespace tessary {

struct ClassRow;
struct Engine;

struct cSkybox {
    bool active = false;                // drawn only when set
    float rotation[3] = {0, 0, 0};      // extra turn of the cube in degrees about x, y, z
    Engine *engine = nullptr;           // owner
    int16_t firstFaceTexture = 0;       // texture index of the set's top face, 0 none
    int32_t halfSize = 0;               // half the cube's edge
    float color[4] = {1, 1, 1, 1};      // tint of every face, RGBA
    // The texture index of each face: top, bottom, left, right, back, front; 0 where the face
    // did not load. A set is consecutive in the table when loaded fresh; faces loaded
    // earlier under their names keep their own entries, so the set draws all the same.
    int16_t faceTextures[6] = {};
};

// Creates the sky box with half the far clipping distance as its half size; 1, or 0 when it
// exists already.
int createSkybox(Engine &engine);
// The opaque pass's first drawing, after the lights: the cube centred on the eye, turned by
// the camera rotation and its own, without depth test or depth writes, its faces' alpha
// blended over what lies behind. Expects the view transform loaded; restores it, and leaves
// the depth test and writes on, blending off and counter-clockwise front faces.
void drawSkybox(Engine &engine);
// The sky-box commands; args[0..4] are a1..a5 (no instance number). A name outside the table
// loads the texture set of that base name; false when its top face cannot be loaded.
bool handleSkyboxCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow skyboxRow;

}  // namespace tessary
