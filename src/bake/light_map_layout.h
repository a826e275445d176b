// Where the triangles of a baked face set lie in its light map, and the subdivision of a
// triangle into the sample points and the painted pieces of a bake.
// Any thread; never calls GL.
#pragma once

#include <cstdint>
#include <vector>

namespace tessary {

// Numbers per triangle in a face set's lightMapCorners: three corners of (s, t, r, q).
constexpr int cornerValuesPerTriangle = 12;

// The side of the square cell that each pair of triangles fills in a light map of side
// lightMapSize: L / trunc(r) with r = sqrt((n + 1) / 2), raised by 1 unless r / 2 is whole;
// lowered, when the rows of that layout would run past the map, to the largest side whose
// rows all fit.
int32_t cellSize(int32_t triangleCount, int32_t lightMapSize);

// The corners of n triangles, pairs of them filling square cells side by side in rows: corner
// k of triangle j at [12 j + 4 k], as (x, y, 0, lightMapSize) in pixels.
std::vector<int32_t> layoutCorners(int32_t triangleCount, int32_t lightMapSize);

// Moves every corner a pixel or two into its triangle, so that the texture lookups of a drawn
// triangle stay inside the pixels painted for it.
void insetCorners(std::vector<int32_t> &corners);

// Visits the triangle (a, b, c), then, while depth stays at least 1 after a decrease, its four
// children (a, ab, ac), (b, bc, ab), (c, ac, bc), (ab, bc, ac) the same way, where mid gives
// the midpoints. Sampling and painting walk a triangle in this one order, so that every sample
// colour is painted where it was taken.
template <typename Point, typename Midpoint, typename Visit>
void subdivide(const Point &a, const Point &b, const Point &c, int depth, const Midpoint &mid, const Visit &visit) {
    visit(a, b, c);
    if (--depth < 1) return;
    const Point ab = mid(a, b), bc = mid(b, c), ac = mid(a, c);
    subdivide(a, ab, ac, depth, mid, visit);
    subdivide(b, bc, ab, depth, mid, visit);
    subdivide(c, ac, bc, depth, mid, visit);
    subdivide(ab, bc, ac, depth, mid, visit);
}

// Views a triangle takes at depth d (at least 1): 3 per visited piece, 4^d - 1 in all.
int64_t viewsPerTriangle(int depth);

}  // namespace tessary
