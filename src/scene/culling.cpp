// Object visibility against the view frustum. Main thread.
#include "scene/culling.h"

#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "core/frustum.h"
#include "core/gl.h"
#include "scene/object.h"

namespace tessary {

namespace {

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
            if ((masks[tri[0]] | masks[tri[1]] | masks[tri[2]]) != insideAllPlanes) continue;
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
