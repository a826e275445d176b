// Square vertex grids animated in place by the water and fluid surfaces: the group a surface
// drives, grid normals and the "sortfaces" triangle layout. Main thread. Owns nothing: the
// grids are the objects' own groups.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;
struct MeshGroup;

// The side n of the grid in a group of vertexCount vertices: the truncated square root.
int32_t gridSide(int32_t vertexCount);

// Group `group` of object `object`, or null when either does not exist.
MeshGroup *meshGroupAt(Engine &engine, int32_t object, int32_t group);
// The number of vertices of a group, and whether it has a normal for each of them.
int32_t groupVertexCount(const MeshGroup &group);
bool hasNormalPerVertex(const MeshGroup &group);

// The group a surface set up with vertexCount vertices drives: null when the object is gone
// or inactive, or the group is gone or no longer holds vertexCount vertices.
MeshGroup *activeSurfaceGroup(Engine &engine, int32_t object, int32_t group, int32_t vertexCount);

// Binds a surface record (water or fluid: its object, group, vertexCount, gridSide and setUp)
// to a group. False, changing nothing, when it is bound to that group already and the group
// still has its vertex count; otherwise true, with setUp telling whether the group is a grid
// of at least 2 x 2 vertices (vertexCount 0 when not), so that the caller makes fresh arrays.
template <typename Surface>
bool bindSurface(Surface &surface, Engine &engine, int32_t object, int32_t group) {
    const MeshGroup *grid = meshGroupAt(engine, object, group);
    const int32_t vertexCount = grid ? groupVertexCount(*grid) : 0;
    if (surface.setUp && surface.object == object && surface.group == group && surface.vertexCount == vertexCount)
        return false;
    surface.object = object;
    surface.group = group;
    surface.gridSide = static_cast<decltype(surface.gridSide)>(gridSide(vertexCount));
    surface.setUp = grid && surface.gridSide >= 2 && hasNormalPerVertex(*grid);
    surface.vertexCount = surface.setUp ? vertexCount : 0;
    return true;
}

// Normals of the n x n grid: at vertex (i, j), (R - L) x (U - D) of its neighbours along the
// row (L, R) and the column (D, U), the vertex itself standing in for a missing neighbour at
// the border; unit length, a zero normal staying zero. n is at least 2.
void computeGridNormals(MeshGroup &group, int32_t n);

// Rewrites the first face set's triangles 2k and 2k + 1 as the cell k, k + 1, k + n + 1 and
// k, k + n + 1, k + n, for k = 0, 1, ... while the triangles and the group's vertices last.
void sortGridFaces(MeshGroup &group, int32_t n);

}  // namespace tessary
