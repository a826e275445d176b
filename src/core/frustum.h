// The view-frustum planes of the current frame and the point and box tests against them.
// The planes are in the coordinates of whatever modelview was current when they were
// extracted: world coordinates with only the view applied, an object's own inside its
// placement. Main thread.
#pragma once

#include <cstdint>

#include "core/types.h"

namespace tessary {

struct Engine;

constexpr int frustumPlaneCount = 6;
// The insideMask of a point inside every plane.
constexpr uint8_t insideAllPlanes = (1 << frustumPlaneCount) - 1;

inline bool insidePlane(const float plane[4], const Vec3 &p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] > 0;
}

// Bit k set when the point is inside plane k.
inline uint8_t insideMask(const float (&frustum)[frustumPlaneCount][4], const Vec3 &p) {
    uint8_t mask = 0;
    for (int k = 0; k < frustumPlaneCount; ++k)
        if (insidePlane(frustum[k], p)) mask |= uint8_t(1 << k);
    return mask;
}

// Planes right, left, bottom, top, far, near of projection x modelview, in the coordinates
// of the current modelview, into the engine's frustum.
void extractFrustum(Engine &engine);
bool pointInFrustum(const Engine &engine, const Vec3 &point);
// False only when every corner is outside one plane.
bool boxInFrustum(const Engine &engine, const CornerBox &box);

}  // namespace tessary
