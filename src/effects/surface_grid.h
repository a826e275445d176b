// Square vertex grids animated in place by the water and fluid surfaces: the group a surface
// drives, grid normals and the "sortfaces" triangle layout. Main thread. Owns nothing: the
// grids are the objects' own groups.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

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

// Whether group `group` of `object`, holding vertexCount vertices, can be driven whole. A
// grid larger than 16-bit indices reach arrives cut at maxGroupVertices by the mesh readers;
// it is refused with a message on standard error, naming the `surface` ("water", "fluide").
bool fitsOneGroup(const Engine &engine, int32_t object, int32_t group, int32_t vertexCount, const char *surface);

// True when the normals' formula points down on this grid: its rows run the other way
// (toward +z), so that the normals and the "sortfaces" cells are turned over to face up.
bool isUpsideDown(const MeshGroup &group, int32_t n);

// Writes "tessary: SURFACE on "NAME": WHAT" on standard error, NAME the object's name.
void reportSurfaceProblem(const Engine &engine, const char *surface, int32_t object, const std::string &what);

// Whether a height is infinite or NaN: an integer test, so that a loop over heights that ORs
// it up vectorises where a sum of floats would not.
inline bool isOverflowed(float height) { return !(std::fabs(height) <= FLT_MAX); }

// After a step whose heights overflowed: the first `count` heights of the grid become 0; the
// first time (`reported` clear) it is reported and `reported` set.
void flattenAfterOverflow(const Engine &engine, const char *surface, int32_t object, MeshGroup &grid, int32_t count,
                          bool &reported);

// Binds a surface record (water or fluid: its object, group, vertexCount, gridSide, upsideDown
// and setUp) to a group. False, changing nothing, when it is bound to that group already and
// the group still has its vertex count; otherwise true, with setUp telling whether the group
// is a grid of at least 2 x 2 vertices that fits one group (vertexCount 0 when not), so that
// the caller makes fresh arrays.
template <typename Surface>
bool bindSurface(Surface &surface, Engine &engine, int32_t object, int32_t group, const char *name) {
    const MeshGroup *grid = meshGroupAt(engine, object, group);
    const int32_t vertexCount = grid ? groupVertexCount(*grid) : 0;
    if (surface.setUp && surface.object == object && surface.group == group && surface.vertexCount == vertexCount)
        return false;
    surface.object = object;
    surface.group = group;
    surface.gridSide = static_cast<decltype(surface.gridSide)>(gridSide(vertexCount));
    surface.setUp = grid && surface.gridSide >= 2 && hasNormalPerVertex(*grid) &&
                    fitsOneGroup(engine, object, group, vertexCount, name);
    surface.vertexCount = surface.setUp ? vertexCount : 0;
    surface.upsideDown = surface.setUp && isUpsideDown(*grid, surface.gridSide);
    return true;
}

// Normals of the n x n grid: at vertex (i, j), (R - L) x (U - D) of its neighbours along the
// row (L, R) and the column (D, U), the vertex itself standing in for a missing neighbour at
// the border; unit length, a zero normal staying zero; turned over when upsideDown. n is at
// least 2.
void computeGridNormals(MeshGroup &group, int32_t n, bool upsideDown);

// Rewrites the first face set's triangles as the regular grid: cell (x, y), x and y from 0 to
// n - 2 row by row, with k = x + y n, becomes triangles k, k + 1, k + n + 1 and k, k + n + 1,
// k + n (wound the other way when upsideDown, so that they face up as the normals do), while
// the set's triangles last; triangles past the last cell keep their indices.
void sortGridFaces(MeshGroup &group, int32_t n, bool upsideDown);
// "sortfaces" of a bound surface: sortGridFaces on its group, and the object marked changed so
// that the next frame draws the new triangles.
void sortSurfaceFaces(Engine &engine, int32_t object, int32_t group, int32_t n, bool upsideDown);

}  // namespace tessary
