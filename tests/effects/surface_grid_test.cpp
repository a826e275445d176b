// Grid normals of the surfaces against the formula evaluated here, on a grid wide enough for
// every path of the computation (row ends, runs of four, leftovers).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "effects/surface_builders.h"
#include "effects/surface_grid.h"

using namespace tessary;
using namespace tessary::testing;

TEST(GridNormals, EveryVertexByTheFormula) {
    const int n = 11;
    MeshGroup grid = makeGrid(n);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (Vec3 &p : grid.positions) p = {p.x + jitter(random), 5 * jitter(random), p.z + jitter(random)};
    // Vertex (4, 4) gets a zero normal: its left and right neighbours coincide.
    grid.positions[5 + 4 * n] = grid.positions[3 + 4 * n];
    computeGridNormals(grid, n);

    const auto at = [&](int i, int j) {
        const Vec3 p = grid.positions[std::clamp(i, 0, n - 1) + std::clamp(j, 0, n - 1) * n];
        return std::array<double, 3>{p.x, p.y, p.z};
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto l = at(i - 1, j), r = at(i + 1, j), d = at(i, j - 1), u = at(i, j + 1);
            const double a[3] = {r[0] - l[0], r[1] - l[1], r[2] - l[2]}, b[3] = {u[0] - d[0], u[1] - d[1], u[2] - d[2]};
            double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (length != 0)
                for (double &v : c) v /= length;
            const Vec3 normal = grid.normals[i + j * n];
            EXPECT_NEAR(normal.x, c[0], 1e-5) << i << ", " << j;
            EXPECT_NEAR(normal.y, c[1], 1e-5) << i << ", " << j;
            EXPECT_NEAR(normal.z, c[2], 1e-5) << i << ", " << j;
        }
    const Vec3 zero = grid.normals[4 + 4 * n];
    EXPECT_TRUE(zero.x == 0 && zero.y == 0 && zero.z == 0) << "a zero normal stays zero";
}
