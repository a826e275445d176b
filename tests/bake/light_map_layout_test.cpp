// The light-map corner layout and the subdivision order of sampling and painting.
#include "bake/light_map_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace tessary;

namespace {

using Corner = std::array<int32_t, 4>;

// Each corner is four consecutive values, so corner k (0 to 2) starts at triangle * 12 + 4 * k:
// corner 2 of triangle 1 starts at value 20.
Corner cornerAt(const std::vector<int32_t> &corners, int triangle, int k) {
    const int32_t *c = &corners[triangle * cornerValuesPerTriangle + 4 * k];
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace

// The legs measure 129, one pixel more than the half-map cell of 128.
TEST(LightMapLayout, OneTriangleFillsTheUpperLeftHalfOfAHalfMapCell) {
    const std::vector<int32_t> corners = layoutCorners(1, 256);
    ASSERT_EQ(corners.size(), 12u);
    EXPECT_EQ(cornerAt(corners, 0, 0), (Corner{0, 129, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 0, 1), (Corner{129, 129, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 0, 2), (Corner{0, 0, 0, 256}));
}

TEST(LightMapLayout, PairsFollowOneAnotherAlongARowAndRowsStackUp) {
    // Eight triangles: cells of 85 pixels, two pairs to a row.
    EXPECT_EQ(cellSize(8, 256), 85);
    const std::vector<int32_t> corners = layoutCorners(8, 256);
    EXPECT_EQ(cornerAt(corners, 1, 0), (Corner{86, 1, 0, 256})) << "the odd half, a pixel to the right";
    EXPECT_EQ(cornerAt(corners, 1, 2), (Corner{86, 86, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 2, 0), (Corner{86, 86, 0, 256})) << "the second pair, 86 pixels on";
    // Corner 2 of an even triangle is the low corner of its cell, so it shows where a row begins.
    // Rows lie 85 apart, pairs along a row 86.
    EXPECT_EQ(cornerAt(corners, 4, 2), (Corner{0, 85, 0, 256})) << "the second row, 85 pixels up";
}

// Both limits are inclusive: a corner may lie on the far edge itself. The largest case has 100000
// pairs for the 65536 pixels of its map, so the pairs cannot each have a pixel of their own.
TEST(LightMapLayout, EveryCornerOfAnyFaceSetLiesInsideTheMap) {
    struct Case {
        int32_t triangles, size;
    } cases[] = {{3, 256}, {5, 256}, {7, 256}, {100, 256}, {1000, 256}, {5000, 512}, {33, 64}, {7, 100}, {200000, 256}};
    for (const Case &c : cases) {
        const std::vector<int32_t> corners = layoutCorners(c.triangles, c.size);
        ASSERT_EQ(corners.size(), size_t(c.triangles) * 12) << c.triangles;
        for (size_t i = 0; i < corners.size(); i += 4) {
            ASSERT_GE(corners[i], 0) << c.triangles << " triangles, value " << i;
            ASSERT_LE(corners[i], c.size) << c.triangles << " triangles, value " << i;
            ASSERT_GE(corners[i + 1], 0) << c.triangles << " triangles, value " << i;
            ASSERT_LE(corners[i + 1], c.size) << c.triangles << " triangles, value " << i;
        }
    }
    // The second row starts one cell up and ends a cell and a pixel higher: 127 + 127 + 1 = 255
    // still fits.
    EXPECT_EQ(cellSize(3, 256), 127) << "128 would put the second row at 257";
    EXPECT_EQ(cellSize(2, 256), 128) << "one pair fits as laid out";
}

// The right-angled corner 0 moves one pixel on each axis, (0, 129) to (1, 128). The sharp corners
// move two along their leg and one across it: (129, 129) to (127, 128) and (0, 0) to (1, 2).
TEST(LightMapLayout, InsetMovesEveryCornerIntoItsTriangle) {
    std::vector<int32_t> corners = layoutCorners(2, 256);
    insetCorners(corners);
    EXPECT_EQ(cornerAt(corners, 0, 0), (Corner{1, 128, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 0, 1), (Corner{127, 128, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 0, 2), (Corner{1, 2, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 1, 0), (Corner{128, 2, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 1, 1), (Corner{2, 2, 0, 256}));
    EXPECT_EQ(cornerAt(corners, 1, 2), (Corner{128, 128, 0, 256}));
}

TEST(LightMapLayout, SubdivisionVisitsCornersThenChildrenInOrder) {
    // The label depends on the order of the ends, 12 but not 21, so the expected list also fixes
    // the order in which midpoints are asked for.
    const auto mid = [](int a, int b) { return a * 10 + b; };  // names the midpoint by its ends
    std::vector<int> visited;
    subdivide(1, 2, 3, 2, mid, [&](int a, int b, int c) { visited.insert(visited.end(), {a, b, c}); });
    const std::vector<int> expected = {1, 2, 3, 1, 12, 13, 2, 23, 12, 3, 13, 23, 12, 23, 13};
    EXPECT_EQ(visited, expected);

    for (const int depth : {1, 2, 3, 4}) {
        int views = 0;
        // Every visit stands for three views, one a corner. At depth 2 the triangle and its four
        // children make 5 visits, hence 15.
        subdivide(1, 2, 3, depth, mid, [&](int, int, int) { views += 3; });
        EXPECT_EQ(views, viewsPerTriangle(depth)) << depth;
    }
    EXPECT_EQ(viewsPerTriangle(2), 15);
    EXPECT_EQ(viewsPerTriangle(0), 3) << "below 1 a triangle still takes its three corners";
}
