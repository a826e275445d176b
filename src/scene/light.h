// cLight: one of up to eight fixed-function GL lights, free or following an object.
// Main thread. Owned by the object table's cLight range (slots 0..7).
#pragma once

#include <cstdint>

#include "core/gl.h"
#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

struct cLight {
    Vec3 position;                      // last position given; a free light's z is stored negated
    bool on = false;                    // the GL light is enabled
    int32_t object = -1;                // slot of the cObject the light follows; -1 free
    float diffuse[4] = {1, 1, 1, 1};
    Engine *engine = nullptr;           // owner
    float ambient[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    GLenum glLight = GL_LIGHT0;         // the GL light this record drives
    float glPosition[4] = {1, 1, 1, 1};  // homogeneous position last passed to GL_POSITION
};

// Creates a light in the first empty slot 0..7; the slot, or -1 when all eight exist.
int createLight(Engine &engine);
// Frees light slot i and updates the count. Returns 1 (0 for an index outside 0..7).
int deleteLight(Engine &engine, int slot);
void setLightPosition(cLight &light, float x, float y, float z);
void setLightOn(cLight &light, bool on);
// Per frame, with the view transform loaded: attached lights follow their objects, free
// lights re-send their position to be transformed by the current view.
void placeLights(Engine &engine);
// The light commands; false when the name holds no keyword of the table.
bool handleLightCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow lightRow;

}  // namespace tessary
