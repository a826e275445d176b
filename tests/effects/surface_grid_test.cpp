// Grid normals of the surfaces against the formula evaluated here, on a grid wide enough for
// every path of the computation (row ends, runs of four, leftovers); "sortfaces"; grids whose
// rows run either way and grids too large for one group, on both surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "command_helper.h"
#include "effects/fluid.h"
#include "effects/surface_builders.h"
#include "effects/surface_grid.h"
#include "effects/water.h"

using namespace tessary;
using namespace tessary::testing;

// Checks the grid code at two levels: computeGridNormals and sortGridFaces called directly on a
// bare MeshGroup, then whole surfaces created by script commands on an object's group and, where
// motion matters, stepped with runPasses. The surface tests loop over rows that pair cWater with
// cFluide. Each row builds its own Engine, so the surface it creates is number 0 in the commands
// and table lookups that follow. Results are read back from the object's group, the surface's
// setUp flag or captured stderr.
TEST(GridNormals, EveryVertexByTheFormula) {
    const int n = 11;
    MeshGroup grid = makeGrid(n);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (Vec3 &p : grid.positions) p = {p.x + jitter(random), 5 * jitter(random), p.z + jitter(random)};
    // Vertex (4, 4) gets a zero normal: its left and right neighbours coincide.
    grid.positions[5 + 4 * n] = grid.positions[3 + 4 * n];
    computeGridNormals(grid, n, false);

    // Clamping lets a border vertex stand in for its own missing neighbour, so differences there
    // are one-sided: for i = 0, l is vertex 0 of the row and r is vertex 1.
    const auto at = [&](int i, int j) {
        const Vec3 p = grid.positions[std::clamp(i, 0, n - 1) + std::clamp(j, 0, n - 1) * n];
        return std::array<double, 3>{p.x, p.y, p.z};
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto l = at(i - 1, j), r = at(i + 1, j), d = at(i, j - 1), u = at(i, j + 1);
            // a runs along the row and b across the rows, in the order that makes a x b point up:
            // an inner vertex of the flat grid has a = (2, 0, 0) and b = (0, 0, -2), so c = (0, 4,
            // 0).
            const double a[3] = {r[0] - l[0], r[1] - l[1], r[2] - l[2]}, b[3] = {u[0] - d[0], u[1] - d[1], u[2] - d[2]};
            double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            // At (4, 4) a is zero and so is c; dividing would make the expected normal NaN, which
            // EXPECT_NEAR rejects.
            if (length != 0)
                for (double &v : c) v /= length;
            const Vec3 normal = grid.normals[i + j * n];
            EXPECT_NEAR(normal.x, c[0], 1e-5) << i << ", " << j;
            EXPECT_NEAR(normal.y, c[1], 1e-5) << i << ", " << j;
            EXPECT_NEAR(normal.z, c[2], 1e-5) << i << ", " << j;
        }
    // Compared exactly, because the tolerance in the loop would also accept a tiny non-zero
    // normal.
    const Vec3 zero = grid.normals[4 + 4 * n];
    EXPECT_TRUE(zero.x == 0 && zero.y == 0 && zero.z == 0) << "a zero normal stays zero";
}

namespace {

constexpr uint8_t waterKind = 3, fluidKind = 15;

// The y of the front face normal of triangle t (counter-clockwise front faces).
float frontFaceY(const MeshGroup &group, int t) {
    const uint16_t *corner = &group.faceSets[0].allIndices[3 * t];
    const Vec3 &a = group.positions[corner[0]], &b = group.positions[corner[1]], &c = group.positions[corner[2]];
    // Only x and z enter, so the sign gives the winding seen from above, whatever the heights.
    // makeGrid's first triangle, (0, 0, 0), (1, 0, 0), (1, 0, -1), gives 0 * 1 - 1 * (-1) = 1.
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

}  // namespace

TEST(SortGridFaces, AShuffledGridBecomesTheRegularGrid) {
    const int n = 12;
    MeshGroup shuffled = makeShuffledGrid(n);
    sortGridFaces(shuffled, n, false);
    // Compared index by index, so the order of the triangles and the corner each one starts from
    // must match as well.
    EXPECT_EQ(shuffled.faceSets[0].allIndices, makeGrid(n).faceSets[0].allIndices) << "rows of cells, two triangles each";
}

TEST(Surfaces, RowsRunningEitherWayGiveUpwardNormalsAndCells) {
    struct Row {
        const char *surface;
        uint8_t kind;
        float rowStep;  // z from one row to the next
    };
    const Row rows[] = {{"cWater", waterKind, -1}, {"cWater", waterKind, 1}, {"cFluide", fluidKind, -1},
                        {"cFluide", fluidKind, 1}};
    for (const Row &row : rows) {
        Engine e;
        e.now = 0;
        MeshGroup grid = makeGrid(6);
        // With rowStep 1 this mirrors the grid, which turns makeGrid's triangles to face down;
        // "sortfaces" has to wind them upwards again for the last check to pass.
        for (Vec3 &p : grid.positions) p.z = std::fabs(p.z) * row.rowStep;
        const int object = addObject(e, {std::move(grid)});
        send(e, kindNew, row.surface, {float(object)});
        send(e, row.kind, "active", {0, 1});
        // A raised vertex near a corner tilts its neighbours' normals.
        if (row.kind == waterKind) send(e, waterKind, "wave", {0, 3, 30, 0.02f});  // no drops
        else send(e, fluidKind, "speed", {0, 0});
        // Vertex 14 is (2, 2) of the 6 x 6 grid. The height 5 is also a marker: if it is still
        // there after the passes, the surface never stepped.
        e.table.objects.at(object)->groups[0].positions[14].y = 5;
        runPasses(e, 2, row.kind == waterKind ? updateWaters : updateFluids);
        send(e, row.kind, "sortfaces", {0});

        const MeshGroup &driven = e.table.objects.at(object)->groups[0];
        const std::string what = std::string(row.surface) + (row.rowStep > 0 ? " toward +z" : " toward -z");
        ASSERT_NE(driven.positions[14].y, 5) << what << ": stepped";
        for (int k = 0; k < 36; ++k) EXPECT_GT(driven.normals[k].y, 0) << what << ", vertex " << k;
        for (int t = 0; t < driven.faceSets[0].triangleCount; ++t) EXPECT_GT(frontFaceY(driven, t), 0) << what << ", triangle " << t;
    }
}

TEST(Surfaces, AGridCutAtTheMostVerticesAGroupHoldsIsRefusedWithAMessage) {
    struct Row {
        const char *surface;
        int vertices;
        bool bound;
    };
    // A 256 x 256 grid has 65536 vertices, one more than a group holds, so the refused rows leave
    // a single vertex for the second group. The 255 * 255 = 65025 rows leave 511 there and must
    // still bind.
    const Row rows[] = {{"cWater", 255 * 255, true}, {"cWater", maxGroupVertices, false},
                        {"cFluide", 255 * 255, true}, {"cFluide", maxGroupVertices, false}};
    for (const Row &row : rows) {
        Engine e;
        // A 256 x 256 grid read from a file: the reader fills one group and starts the next.
        const int object = addObject(e, {makeGrid(256, row.vertices), makeGrid(1, 256 * 256 - row.vertices)});
        e.table.objects.at(object)->name = "lake";
        ::testing::internal::CaptureStderr();
        send(e, kindNew, row.surface, {float(object)});
        const std::string message = ::testing::internal::GetCapturedStderr();
        const bool bound = row.surface == std::string("cWater") ? e.table.waters.at(0)->setUp : e.table.fluids.at(0)->setUp;
        EXPECT_EQ(bound, row.bound) << row.surface << " on " << row.vertices;
        // The whole of stderr is compared, so a grid that binds must print nothing.
        const std::string expected =
            row.bound ? ""
                      : std::string("tessary: ") + (row.surface == std::string("cWater") ? "water" : "fluide") +
                            " on \"lake\": group 0 holds 65535 vertices, as many as a group holds, so a larger "
                            "grid was cut; it stays still (grids of up to 255 x 255 vertices move)\n";
        EXPECT_EQ(message, expected);
    }
}

TEST(Surfaces, HeightsThatOverflowNeverReachTheGrid) {
    struct Row {
        const char *surface, *name;
        uint8_t kind;
        const char *command;  // what drives a height near the float limit
        // Refers to its numbers without owning them; they live as long as rows, so a Row must not
        // outlast that array.
        std::initializer_list<float> numbers;
        void (*update)(Engine &);
    };
    const Row rows[] = {{"cWater", "water", waterKind, "wave", {0, 0, 3e38f, 0.1f}, updateWaters},  // 2 x 2 drops
                        {"cFluide", "fluide", fluidKind, "addimpulse", {0, 2, 2, 3e38f, 300}, updateFluids}};
    for (const Row &row : rows) {
        Engine e;
        e.now = 0;
        const int object = addObject(e, {makeGrid(8)});
        send(e, kindNew, row.surface, {float(object)});
        send(e, row.kind, "speed", {0, 0, 0});
        send(e, row.kind, row.command, row.numbers);
        send(e, row.kind, "active", {0, 1});
        ::testing::internal::CaptureStderr();
        int nonFinite = 0;  // heights after any of the passes
        for (int pass = 0; pass < 30; ++pass) {
            // One pass at a time, so that a bad height repaired by a later pass is still counted.
            runPasses(e, 1, row.update);
            for (const Vec3 &p : e.table.objects.at(object)->groups[0].positions) nonFinite += !std::isfinite(p.y);
        }
        EXPECT_EQ(nonFinite, 0) << row.surface;
        // Also proves that the overflow happened, without which the finite heights would show
        // nothing. The quotes are empty because the object was given no name.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  std::string("tessary: ") + row.name + " on \"\": its heights overflowed; it starts again flat\n")
            << "reported once";
    }
}
