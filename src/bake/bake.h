// The bake of the radio command "calc": light maps numbered over the face sets of the lit,
// active objects, gathered from sample views, painted and installed all at once at the end.
// Main thread, GL context current.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;
struct FaceSet;
struct cRadio;

// Deepest subdivision a bake takes: 4^8 - 1 views per triangle, each edge cut 128 times.
constexpr int32_t maxBakeDepth = 8;

// Estimates the bake's cost and refuses it, with a message, over the budget (bake_cost.h);
// else prepares, samples, paints and installs every numbered light map, showing its progress
// (bake_progress.h). A bake ended early gives every face set back what it held. Leaves the
// sample views' projection and viewport set and the camera at the last sample point.
void bakeLightMaps(Engine &engine, cRadio &radio);

// Gives a face set that the baker holds its texture roles back and insets its corners.
void releaseFaceSet(FaceSet &set);

}  // namespace tessary
