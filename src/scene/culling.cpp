// Frustum culling. Main thread.
#include "scene/culling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "scene/object.h"

namespace tessary {

namespace {

constexpr int planeCount = 6;
constexpr uint8_t allPlanes = (1 << planeCount) - 1;

bool inside(const float plane[4], const Vec3 &p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] > 0;
}

// Bit k set when the point is inside plane k.
uint8_t insideMask(const float (&frustum)[6][4], const Vec3 &p) {
    uint8_t mask = 0;
    for (int k = 0; k < planeCount; ++k)
        if (inside(frustum[k], p)) mask |= uint8_t(1 << k);
    return mask;
}

// The eye in the object's coordinates, from the placement the object is drawn with: the
// current modelview (the view, a fixed object's placement, the object's position and
// rotation). It maps object to eye coordinates by a rotation R and a translation t, so the
// eye, at the origin of eye coordinates, lies at -R^T t.
Vec3 eyeInObject() {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]), -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
            -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
}

void drawEverything(MeshGroup &group) {
    group.visible = 1;
    for (FaceSet &set : group.faceSets) {
        set.drawIndices = set.allIndices;
        set.drawCount = set.triangleCount;
    }
}

// Keeps the triangles that reach into every plane and face the eye.
void cullTriangles(const Engine &e, MeshGroup &group, const Vec3 &eye, std::vector<uint8_t> &masks) {
    const int vertexCount = static_cast<int>(group.positions.size());
    masks.resize(vertexCount);
    for (int v = 0; v < vertexCount; ++v) masks[v] = insideMask(e.frustum, group.positions[v]);
    for (FaceSet &set : group.faceSets) {
        set.drawIndices.resize(set.allIndices.size());
        int kept = 0;
        for (int t = 0; t < set.triangleCount; ++t) {
            const uint16_t *tri = &set.allIndices[3 * t];
            if ((masks[tri[0]] | masks[tri[1]] | masks[tri[2]]) != allPlanes) continue;
            const Vec3 &p = group.positions[tri[0]];
            const Vec3 &n = set.faceNormals[t];
            if (n.x * (eye.x - p.x) + n.y * (eye.y - p.y) + n.z * (eye.z - p.z) <= 0) continue;
            std::copy(tri, tri + 3, &set.drawIndices[3 * kept]);
            ++kept;
        }
        set.drawCount = kept;
    }
}

}  // namespace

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
    } planes[planeCount] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}, {2, -1}, {2, 1}};
    for (int k = 0; k < planeCount; ++k) {
        float *plane = e.frustum[k];
        for (int c = 0; c < 4; ++c) plane[c] = clip[c * 4 + 3] + planes[k].sign * clip[c * 4 + planes[k].row];
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length != 0)
            for (int c = 0; c < 4; ++c) plane[c] /= length;
    }
}

bool pointInFrustum(const Engine &e, const Vec3 &point) { return insideMask(e.frustum, point) == allPlanes; }

bool boxInFrustum(const Engine &e, const CornerBox &box) {
    for (int k = 0; k < planeCount; ++k) {
        bool any = false;
        for (const Vec3 &corner : box.corners) any = any || inside(e.frustum[k], corner);
        if (!any) return false;
    }
    return true;
}

void updateVisibility(Engine &e, cObject &object) {
    const Vec3 eye = eyeInObject();
    if (object.cullTest) {
        extractFrustum(e);
        object.visible = boxInFrustum(e, object.localBox);
        if (!object.visible) return;
    } else {
        object.visible = 1;
    }
    static std::vector<uint8_t> masks;  // per-vertex plane masks, reused between calls
    for (MeshGroup &group : object.groups) {
        if (!object.cullTest) {
            drawEverything(group);
            continue;
        }
        group.visible = boxInFrustum(e, group.localBox);
        if (group.visible) cullTriangles(e, group, eye, masks);
    }
    refreshBuffers(object, 4);
}

}  // namespace tessary
