// Object visibility: the per-object pass that tests an object and its groups against the
// view frustum (core/frustum.h) and rebuilds each face set's drawn triangles. Main thread.
#pragma once

namespace tessary {

struct Engine;
struct cObject;

// Expects the object's placement applied (not its scale). Sets the object's and groups'
// visible flags and rebuilds and uploads every face set's drawn triangles.
void updateVisibility(Engine &engine, cObject &object);

}  // namespace tessary
