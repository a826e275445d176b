// Square vertex grids of the water and fluid surfaces. Main thread.
#include "effects/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

int32_t groupVertexCount(const MeshGroup &group) { return static_cast<int32_t>(group.positions.size()); }

bool hasNormalPerVertex(const MeshGroup &group) { return group.normals.size() == group.positions.size(); }

MeshGroup *activeSurfaceGroup(Engine &engine, int32_t object, int32_t group, int32_t vertexCount) {
    const cObject *owner = engine.table.objects.at(object);
    if (!owner || !owner->active) return nullptr;
    MeshGroup *grid = meshGroupAt(engine, object, group);
    if (!grid || groupVertexCount(*grid) != vertexCount || !hasNormalPerVertex(*grid)) return nullptr;
    return grid;
}

bool fitsOneGroup(const Engine &engine, int32_t object, int32_t group, int32_t vertexCount, const char *surface) {
    if (vertexCount < maxGroupVertices) return true;
    const int32_t side = gridSide(maxGroupVertices - 1);
    reportSurfaceProblem(engine, surface, object,
                         "group " + std::to_string(group) + " holds " + std::to_string(vertexCount) +
                             " vertices, as many as a group holds, so a larger grid was cut; it stays still "
                             "(grids of up to " + std::to_string(side) + " x " + std::to_string(side) + " vertices move)");
    return false;
}

bool isUpsideDown(const MeshGroup &group, int32_t n) {
    const Vec3 &first = group.positions[0], &rowEnd = group.positions[n - 1], &columnEnd = group.positions[(n - 1) * n];
    // The y of (along a row) x (along a column), which the normals' formula follows.
    const float ax = rowEnd.x - first.x, az = rowEnd.z - first.z;
    const float bx = columnEnd.x - first.x, bz = columnEnd.z - first.z;
    return az * bx - ax * bz < 0;
}

void reportSurfaceProblem(const Engine &engine, const char *surface, int32_t object, const std::string &what) {
    const cObject *owner = engine.table.objects.at(object);
    std::fprintf(stderr, "tessary: %s on \"%s\": %s\n", surface, owner ? owner->name.c_str() : "", what.c_str());
}

void flattenAfterOverflow(const Engine &engine, const char *surface, int32_t object, MeshGroup &grid, int32_t count,
                          bool &reported) {
    for (int32_t k = 0; k < count; ++k) grid.positions[k].y = 0;
    if (!reported) reportSurfaceProblem(engine, surface, object, "its heights overflowed; it starts again flat");
    reported = true;
}

namespace {

// (r - l) x (u - d), divided by its length when that is not 0, times sign (1 or -1).
inline Vec3 gridNormal(const Vec3 &l, const Vec3 &r, const Vec3 &d, const Vec3 &u, float sign) {
    const float ax = r.x - l.x, ay = r.y - l.y, az = r.z - l.z;
    const float bx = u.x - d.x, by = u.y - d.y, bz = u.z - d.z;
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const float scale = sign / (length != 0 ? length : 1.0f);
    return {nx * scale, ny * scale, nz * scale};
}

#if defined(__SSE2__)
// Four vertices at once, the same operations in the same order as gridNormal, so the normals
// are the same to the bit. Positions and normals are x, y, z triples, so four vertices are 12
// floats in three registers: differences are taken on the triples, the cross product and the
// length on the x, y and z lanes.

// Lanes a, b of p and lanes c, d of q.
template <int a, int b, int c, int d>
__m128 shuffle(__m128 p, __m128 q) {
    return _mm_shuffle_ps(p, q, a | b << 2 | c << 4 | d << 6);
}

struct Lanes {
    __m128 x, y, z;
};

// x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3  ->  x0..x3, y0..y3, z0..z3
Lanes toLanes(__m128 a, __m128 b, __m128 c) {
    const __m128 x = shuffle<0, 3, 0, 2>(a, shuffle<2, 2, 1, 1>(b, c));
    const __m128 y = shuffle<0, 2, 0, 2>(shuffle<1, 1, 0, 0>(a, b), shuffle<3, 3, 2, 2>(b, c));
    const __m128 z = shuffle<0, 2, 0, 2>(shuffle<2, 2, 1, 1>(a, b), shuffle<0, 0, 3, 3>(c, c));
    return {x, y, z};
}

// The difference q - p of four consecutive triples, as lanes.
Lanes difference(const Vec3 *q, const Vec3 *p) {
    const float *a = &q->x, *b = &p->x;
    return toLanes(_mm_sub_ps(_mm_loadu_ps(a), _mm_loadu_ps(b)), _mm_sub_ps(_mm_loadu_ps(a + 4), _mm_loadu_ps(b + 4)),
                   _mm_sub_ps(_mm_loadu_ps(a + 8), _mm_loadu_ps(b + 8)));
}

// Lanes back to four triples at out.
void storeTriples(Vec3 *out, const Lanes &v) {
    float *o = &out->x;
    _mm_storeu_ps(o, shuffle<0, 2, 0, 2>(shuffle<0, 0, 0, 0>(v.x, v.y), shuffle<0, 0, 1, 1>(v.z, v.x)));
    _mm_storeu_ps(o + 4, shuffle<0, 2, 0, 2>(shuffle<1, 1, 1, 1>(v.y, v.z), shuffle<2, 2, 2, 2>(v.x, v.y)));
    _mm_storeu_ps(o + 8, shuffle<0, 2, 0, 2>(shuffle<2, 2, 3, 3>(v.z, v.x), shuffle<3, 3, 3, 3>(v.y, v.z)));
}

// Normals of columns i .. i + 3, none of them at the row's ends.
void gridNormals4(const Vec3 *row, const Vec3 *down, const Vec3 *up, Vec3 *out, float sign) {
    const Lanes a = difference(row + 1, row - 1), b = difference(up, down);
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x));
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
    const __m128 one = _mm_set1_ps(1.0f), nonzero = _mm_cmpneq_ps(length, _mm_setzero_ps());
    const __m128 scale =
        _mm_div_ps(_mm_set1_ps(sign), _mm_or_ps(_mm_and_ps(nonzero, length), _mm_andnot_ps(nonzero, one)));
    storeTriples(out, {_mm_mul_ps(nx, scale), _mm_mul_ps(ny, scale), _mm_mul_ps(nz, scale)});
}
#endif

// Normals of columns first .. last - 1 of a row, none of them at the row's ends.
void innerNormals(const Vec3 *row, const Vec3 *down, const Vec3 *up, Vec3 *out, int32_t first, int32_t last,
                  float sign) {
    int32_t i = first;
#if defined(__SSE2__)
    for (; i + 4 <= last; i += 4) gridNormals4(row + i, down + i, up + i, out + i, sign);
#endif
    for (; i < last; ++i) out[i] = gridNormal(row[i - 1], row[i + 1], down[i], up[i], sign);
}

}  // namespace

void computeGridNormals(MeshGroup &group, int32_t n, bool upsideDown) {
    const float sign = upsideDown ? -1.0f : 1.0f;
    const Vec3 *positions = group.positions.data();
    Vec3 *normals = group.normals.data();
    for (int32_t j = 0; j < n; ++j) {
        const Vec3 *row = positions + j * n;
        const Vec3 *down = j > 0 ? row - n : row;
        const Vec3 *up = j < n - 1 ? row + n : row;
        Vec3 *out = normals + j * n;
        // The first and last columns stand in for their missing neighbours themselves.
        out[0] = gridNormal(row[0], row[1], down[0], up[0], sign);
        innerNormals(row, down, up, out, 1, n - 1, sign);
        out[n - 1] = gridNormal(row[n - 2], row[n - 1], down[n - 1], up[n - 1], sign);
    }
}

void sortGridFaces(MeshGroup &group, int32_t n, bool upsideDown) {
    // A group that changed since the surface was bound may no longer hold the grid.
    if (group.faceSets.empty() || n < 2 || n * n > groupVertexCount(group)) return;
    FaceSet &set = group.faceSets[0];
    const int32_t triangles = std::min(set.triangleCount, static_cast<int32_t>(set.allIndices.size() / 3));
    const int32_t cells = std::min((n - 1) * (n - 1), (triangles + 1) / 2);
    for (int32_t cell = 0; cell < cells; ++cell) {
        const int32_t k = cell % (n - 1) + cell / (n - 1) * n;
        const uint16_t a = uint16_t(k), b = uint16_t(k + 1), c = uint16_t(k + n + 1), d = uint16_t(k + n);
        const uint16_t up[6] = {a, b, c, a, c, d}, turned[6] = {a, c, b, a, d, c};
        // The last cell of an odd count gets its first triangle only.
        std::copy_n(upsideDown ? turned : up, std::min(6, 3 * (triangles - 2 * cell)), set.allIndices.begin() + 6 * cell);
    }
}

void sortSurfaceFaces(Engine &engine, int32_t object, int32_t group, int32_t n, bool upsideDown) {
    MeshGroup *grid = meshGroupAt(engine, object, group);
    if (!grid) return;
    sortGridFaces(*grid, n, upsideDown);
    engine.table.objects.at(object)->update = true;
}

}  // namespace tessary
