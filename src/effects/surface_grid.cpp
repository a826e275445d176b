// Square vertex grids of the water and fluid surfaces. Main thread.
#include "effects/surface_grid.h"

#include <algorithm>
#include <cmath>

#include "core/engine.h"
#include "scene/object.h"

namespace tessary {

int32_t gridSide(int32_t vertexCount) {
    if (vertexCount <= 0) return 0;
    int32_t n = static_cast<int32_t>(std::sqrt(static_cast<double>(vertexCount)));
    while (n * n > vertexCount) --n;
    while ((n + 1) * (n + 1) <= vertexCount) ++n;
    return n;
}

MeshGroup *meshGroupAt(Engine &engine, int32_t object, int32_t group) {
    cObject *owner = engine.table.objects.at(object);
    if (!owner || group < 0 || group >= static_cast<int32_t>(owner->groups.size())) return nullptr;
    return &owner->groups[group];
}

MeshGroup *activeSurfaceGroup(Engine &engine, int32_t object, int32_t group, int32_t vertexCount) {
    const cObject *owner = engine.table.objects.at(object);
    if (!owner || !owner->active) return nullptr;
    MeshGroup *grid = meshGroupAt(engine, object, group);
    const size_t count = static_cast<size_t>(vertexCount);
    if (!grid || grid->positions.size() != count || grid->normals.size() != count) return nullptr;
    return grid;
}

void computeGridNormals(MeshGroup &group, int32_t n) {
    const Vec3 *positions = group.positions.data();
    Vec3 *normals = group.normals.data();
    for (int32_t j = 0; j < n; ++j) {
        const Vec3 *row = positions + j * n;
        const Vec3 *down = j > 0 ? row - n : row;
        const Vec3 *up = j < n - 1 ? row + n : row;
        Vec3 *out = normals + j * n;
        for (int32_t i = 0; i < n; ++i) {
            const Vec3 l = row[i > 0 ? i - 1 : i], r = row[i < n - 1 ? i + 1 : i];
            const Vec3 d = down[i], u = up[i];
            const float ax = r.x - l.x, ay = r.y - l.y, az = r.z - l.z;
            const float bx = u.x - d.x, by = u.y - d.y, bz = u.z - d.z;
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            const float divisor = length != 0 ? length : 1.0f;
            out[i] = {nx / divisor, ny / divisor, nz / divisor};
        }
    }
}

void sortGridFaces(MeshGroup &group, int32_t n) {
    if (group.faceSets.empty()) return;
    FaceSet &set = group.faceSets[0];
    const int32_t triangles = std::min(set.triangleCount, static_cast<int32_t>(set.allIndices.size() / 3));
    const int32_t vertices = static_cast<int32_t>(group.positions.size());
    // k runs on across row ends as the layout says; it stops where an index would name no
    // vertex of the group.
    for (int32_t k = 0; 2 * k < triangles && k + n + 1 < vertices; ++k) {
        const uint16_t cell[6] = {uint16_t(k), uint16_t(k + 1), uint16_t(k + n + 1),
                                  uint16_t(k), uint16_t(k + n + 1), uint16_t(k + n)};
        const int32_t count = std::min(6, 3 * (triangles - 2 * k));
        std::copy_n(cell, count, set.allIndices.begin() + 6 * k);
    }
}

}  // namespace tessary
