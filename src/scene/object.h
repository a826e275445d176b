// cObject: a mesh object of the scene.
// Main thread. Owned by the object table's cObject range.
#pragma once

#include <cstdint>

namespace tessary {

struct cObject {
    int32_t primitive = 4;         // GL primitive for drawing: GL_TRIANGLES or GL_LINES
    bool active = false;           // drawn, pickable and collidable only when set
    int16_t visible = 0;           // result of the last visibility test
    bool hasTransparency = false;  // drawn again in the transparent pass
    bool csgOperand = false;       // skipped in the opaque pass
    bool update = true;            // changed since the last frame
};

}  // namespace tessary
