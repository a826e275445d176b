// The view-frustum planes and the point and box tests. Main thread.
#include "core/frustum.h"

#include <cmath>

#include "core/engine.h"
#include "core/gl.h"

namespace tessary {

void extractFrustum(Engine &e) {
    float modelview[16], projection[16], clip[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
            clip[c * 4 + r] = sum;
        }
    // Row r of the clip matrix is (clip[r], clip[4 + r], clip[8 + r], clip[12 + r]); each
    // plane is row 3 plus or minus another row.
    const struct {
        int row;
        float sign;
    } planes[frustumPlaneCount] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}, {2, -1}, {2, 1}};
    for (int k = 0; k < frustumPlaneCount; ++k) {
        float *plane = e.frustum[k];
        for (int c = 0; c < 4; ++c) plane[c] = clip[c * 4 + 3] + planes[k].sign * clip[c * 4 + planes[k].row];
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length != 0)
            for (int c = 0; c < 4; ++c) plane[c] /= length;
    }
}

bool pointInFrustum(const Engine &e, const Vec3 &point) { return insideMask(e.frustum, point) == insideAllPlanes; }

bool boxInFrustum(const Engine &e, const CornerBox &box) {
    for (int k = 0; k < frustumPlaneCount; ++k) {
        bool any = false;
        for (const Vec3 &corner : box.corners) any = any || insidePlane(e.frustum[k], corner);
        if (!any) return false;
    }
    return true;
}

}  // namespace tessary
