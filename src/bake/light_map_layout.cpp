// The light-map corner layout. Any thread.
#include "bake/light_map_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessary {

namespace {

// Corner x, y pairs of one triangle.
using TriangleCorners = std::array<int64_t, 6>;

// Walks the layout of n triangles with cell side a in a map of side l, giving place(j, corners)
// for every triangle j. Even triangles fill the upper left half of their cell, odd ones the
// lower right half a pixel further right; a new row starts when the next cell would pass l.
template <typename Place>
void walkLayout(int32_t n, int32_t l, int32_t a, const Place &place) {
    int64_t x = 0, y0 = 1, y1 = int64_t{a} + 1;
    for (int32_t j = 0; j < n; ++j) {
        if (j % 2 == 0) {
            place(j, TriangleCorners{x, y1, x + a + 1, y1, x, y1 - a - 1});
            x += 1;
        } else {
            place(j, TriangleCorners{x + a, y0, x, y0, x + a, y1});
            x += a;
            if (x + a > l) {
                x = 0;
                y0 += a;
                y1 += a;
            }
        }
    }
}

bool layoutFits(int32_t n, int32_t l, int32_t a) {
    int64_t largest = 0;
    walkLayout(n, l, a, [&](int32_t, const TriangleCorners &c) { largest = std::max(largest, *std::max_element(c.begin(), c.end())); });
    return largest <= l;
}

}  // namespace

int32_t cellSize(int32_t triangleCount, int32_t lightMapSize) {
    float r = std::sqrt((static_cast<float>(triangleCount) + 1) * 0.5f);
    if (r * 0.5f != std::floor(r * 0.5f)) r += 1;
    int32_t a = lightMapSize / std::max(static_cast<int32_t>(r), 1);
    while (a > 1 && !layoutFits(triangleCount, lightMapSize, a)) --a;
    return a;
}

std::vector<int32_t> layoutCorners(int32_t triangleCount, int32_t lightMapSize) {
    std::vector<int32_t> corners(static_cast<size_t>(std::max(triangleCount, 0)) * cornerValuesPerTriangle);
    const int32_t a = cellSize(triangleCount, lightMapSize);
    walkLayout(triangleCount, lightMapSize, a, [&](int32_t j, const TriangleCorners &c) {
        int32_t *corner = &corners[static_cast<size_t>(j) * cornerValuesPerTriangle];
        for (int k = 0; k < 3; ++k, corner += 4) {
            // Only a face set of more triangles than the map has pixels reaches past it.
            corner[0] = static_cast<int32_t>(std::clamp<int64_t>(c[2 * k], 0, lightMapSize));
            corner[1] = static_cast<int32_t>(std::clamp<int64_t>(c[2 * k + 1], 0, lightMapSize));
            corner[2] = 0;
            corner[3] = lightMapSize;
        }
    });
    return corners;
}

void insetCorners(std::vector<int32_t> &corners) {
    // x, y moves of corners 0, 1 and 2 of even and of odd triangles.
    constexpr int32_t even[6] = {1, -1, -2, -1, 1, 2};
    constexpr int32_t odd[6] = {-1, 1, 1, 1, -1, -1};
    const size_t triangles = corners.size() / cornerValuesPerTriangle;
    for (size_t j = 0; j < triangles; ++j) {
        const int32_t *move = j % 2 == 0 ? even : odd;
        int32_t *corner = &corners[j * cornerValuesPerTriangle];
        for (int k = 0; k < 3; ++k, corner += 4) {
            corner[0] += move[2 * k];
            corner[1] += move[2 * k + 1];
        }
    }
}

int64_t viewsPerTriangle(int depth) { return (int64_t{1} << (2 * std::max(depth, 1))) - 1; }

}  // namespace tessary
