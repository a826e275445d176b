// The bake of the radio command "calc": light maps numbered over the face sets of the lit,
// active objects, gathered from sample views, painted and uploaded.
// Main thread, GL context current.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;
struct FaceSet;
struct cRadio;

// Deepest subdivision a bake takes: 4^8 - 1 views per triangle, each edge cut 128 times.
constexpr int32_t maxBakeDepth = 8;

// Prepares, samples, paints and uploads every numbered light map (the wait cursor shows
// meanwhile). Leaves the sample views' projection and viewport set and the camera at the
// last sample point.
void bakeLightMaps(Engine &engine, cRadio &radio);

// Gives a face set that the baker holds its texture roles back and insets its corners.
void releaseFaceSet(FaceSet &set);

}  // namespace tessary
