// Frustum culling and visibility: the six view-frustum planes of the current matrices, the
// point and box tests, and the per-object pass that rebuilds each face set's drawn
// triangles. Main thread.
#pragma once

#include "core/types.h"

namespace tessary {

struct Engine;
struct CornerBox;
struct cObject;

// Planes right, left, bottom, top, far, near of projection x modelview, in the coordinates
// of the current modelview, into the engine's frustum.
void extractFrustum(Engine &engine);
bool pointInFrustum(const Engine &engine, const Vec3 &point);
// False only when every corner is outside one plane.
bool boxInFrustum(const Engine &engine, const CornerBox &box);
// Expects the object's placement applied (not its scale). Sets the object's and groups'
// visible flags and rebuilds and uploads every face set's drawn triangles.
void updateVisibility(Engine &engine, cObject &object);

}  // namespace tessary
