// Water surfaces without GL: the spring step against values worked out by hand, drops,
// grids that are not square, bad bindings and periods, "sortfaces", the stable stiffness, and
// the generic rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "command_helper.h"
#include "effects/surface_builders.h"
#include "effects/water.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t waterKind = 3;

struct Expected {
    int vertex;
    float height;
};

// A water on group 0 of `object` dropping `mode` at (x, y) just before its first step at 10 ms.
void startWater(Engine &e, int object, float mode, float x, float y, float stiffness = 0.02f) {
    ASSERT_EQ(send(e, kindNew, "cWater", {float(object)}).result, 0);
    send(e, waterKind, "wave", {0, mode, 30, stiffness});
    send(e, waterKind, "coord", {0, x, y});
    send(e, waterKind, "speed", {0, 10, 5});
    send(e, waterKind, "active", {0, 1});
}

float largestHeight(const Engine &e, int object) {
    float largest = 0;
    for (const Vec3 &p : e.table.objects.at(object)->groups[0].positions) largest = std::fmax(largest, std::fabs(p.y));
    return largest;
}

}  // namespace

TEST(Water, ADropSpreadsToItsEightNeighboursAndDiesDown) {
    Engine e;
    e.now = 0;
    const int object = addObject(e, {makeGrid(5)});
    startWater(e, object, 2, 1, 1);
    runPasses(e, 1, updateWaters);

    // The drop sets vertex 6 = (1, 1) to 30. Its pairs with interior neighbours (7, 11 along
    // the lines, 12 across) count from both ends; with border vertices (5, 1; 0, 2, 10) only
    // from 6, since border vertices are never centres. Force on 6: -30 (2 + 2 * 2 + 3w + 2w)
    // with w = 1/sqrt(2); velocity = force * 0.02; height = h + v - h / 5.
    const Expected expected[] = {
        {6, 30 - 0.02f * 30 * (6 + 5 * 0.70710677f) - 6},
        {7, 1.2f}, {11, 1.2f}, {5, 0.6f}, {1, 0.6f},
        {12, 0.02f * 60 * 0.70710677f}, {0, 0.02f * 30 * 0.70710677f}, {2, 0.02f * 30 * 0.70710677f},
        {10, 0.02f * 30 * 0.70710677f}, {3, 0}, {8, 0}, {13, 0}, {16, 0}, {24, 0},
    };
    for (const Expected &row : expected) EXPECT_NEAR(height(e, object, row.vertex), row.height, 1e-5) << row.vertex;

    // Normal of vertex 16 = (1, 3): (R - L) x (U - D) = (2, 0, 0) x (0, -1.2, -2) = (0, 4, -2.4).
    const Vec3 normal = e.table.objects.at(object)->groups[0].normals[16];
    const float length = std::sqrt(4 * 4 + 2.4f * 2.4f);
    EXPECT_NEAR(normal.x, 0, 1e-6);
    EXPECT_NEAR(normal.y, 4 / length, 1e-6);
    EXPECT_NEAR(normal.z, -2.4f / length, 1e-6);

    send(e, waterKind, "wave", {0, 3, 30, 0.02f});  // no more drops
    runPasses(e, 300, updateWaters);
    EXPECT_LT(largestHeight(e, object), 1e-3) << "pulled back to 0";
}

TEST(Water, AGroupThatIsNotASquareWorksOnTheTruncatedRoot) {
    Engine e;
    e.now = 0;
    MeshGroup grid = makeGrid(5, 27);
    grid.positions[25].y = grid.positions[26].y = 10;
    const int object = addObject(e, {std::move(grid), makeGrid(3)});
    startWater(e, object, 0, 4, 4);  // a 2 x 2 block at the grid's last corner
    EXPECT_EQ(e.table.waters.at(0)->gridSide, 5);
    runPasses(e, 1, updateWaters);

    // Only vertex 24 of the block lies on the 5 x 5 grid. Its one interior neighbour 18 pulls
    // with weight w; the border vertices 19 and 23 beside it never pull each other.
    const Expected expected[] = {
        {24, 30 - 0.02f * 30 * 0.70710677f - 6}, {18, 0.02f * 30 * 0.70710677f}, {19, 0}, {23, 0},
        {25, 10 - 10 / 5.0f}, {26, 10 - 10 / 5.0f},  // past the grid: no drop, no force, settling
    };
    for (const Expected &row : expected) EXPECT_NEAR(height(e, object, row.vertex), row.height, 1e-5) << row.vertex;
    for (int k = 0; k < 9; ++k) EXPECT_EQ(height(e, object, k, 1), 0) << "group 1 untouched, vertex " << k;
}

TEST(Water, StepsMatchTheSpringsPairByPairOnAnyHeights) {
    const int n = 8, vertices = n * n + 3;
    Engine e;
    e.now = 0;
    MeshGroup grid = makeGrid(n, vertices);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> anyHeight(-10, 10);
    std::vector<double> h(vertices), v(vertices, 0);
    for (int k = 0; k < vertices; ++k) h[k] = grid.positions[k].y = anyHeight(random);
    const int object = addObject(e, {std::move(grid)});
    startWater(e, object, 3, 0, 0);  // no drops
    for (int step = 0; step < 3; ++step) {
        // Every interior vertex as a centre, its eight neighbours in order, as the springs are
        // defined; then velocity and height of every vertex.
        std::vector<double> force(vertices, 0);
        const int offsets[8] = {-1, -n, 1, n, -n - 1, -n + 1, n - 1, n + 1};
        for (int y = 1; y <= n - 2; ++y)
            for (int x = 1; x <= n - 2; ++x)
                for (int i = 0; i < 8; ++i) {
                    const int b = x + y * n, c = b + offsets[i];
                    const double d = (h[b] - h[c]) * (i < 4 ? 1.0 : 0.70710677);
                    force[b] -= d;
                    force[c] += d;
                }
        for (int k = 0; k < vertices; ++k) {
            v[k] += force[k] * 0.02;
            h[k] = h[k] + v[k] - h[k] / n;
        }
        runPasses(e, 1, updateWaters);
        for (int k = 0; k < vertices; ++k) EXPECT_NEAR(height(e, object, k), h[k], 1e-4) << "step " << step << ", " << k;
    }
}

TEST(Water, DropsRaiseOnlyVerticesOnTheGrid) {
    struct Row {
        float mode, x, y;
        std::vector<int> raised;
    };
    const Row rows[] = {
        {2, 3, 4, {23}},                // one vertex: 3 + 4 n
        {1, 0, 2, {10, 11, 12, 13}},    // the row up to n - 2
        {0, 1, 2, {11, 12, 16, 17}},    // a 2 x 2 block
        {0, 4, 4, {24}},                // the block clipped at the grid's corner
        {0, 100, 1, {}},                // off the grid
        {2, 65537, 0, {}},              // saturated to 16 bits, not wrapped to column 1
        {5, 1, 1, {}},                  // not a drop mode
    };
    for (const Row &row : rows) {
        Engine e;
        e.now = 0;
        const int object = addObject(e, {makeGrid(5)});
        startWater(e, object, row.mode, row.x, row.y, 0);  // no springs: a drop only settles
        runPasses(e, 1, updateWaters);
        for (int k = 0; k < 25; ++k) {
            const bool raised = std::find(row.raised.begin(), row.raised.end(), k) != row.raised.end();
            EXPECT_FLOAT_EQ(height(e, object, k), raised ? 30 - 30 / 5.0f : 0)
                << "mode " << row.mode << " at " << row.x << ", " << row.y << ", vertex " << k;
        }
    }
}

TEST(Water, NothingHappensWithoutAnActiveGridGroup) {
    struct Row {
        const char *what;
        std::function<int(Engine &)> makeObject;  // the object the water is made for
        std::function<void(Engine &, int)> afterwards;
        bool bound;
    };
    const auto grid = [](Engine &e) { return addObject(e, {makeGrid(5)}); };
    const auto nothing = [](Engine &, int) {};
    const Row rows[] = {
        {"no object", [](Engine &) { return 3; }, nothing, false},
        {"an object without groups", [](Engine &e) { return addObject(e, {}); }, nothing, false},
        {"three vertices", [](Engine &e) { return addObject(e, {makeGrid(1, 3)}); }, nothing, false},
        {"a group that does not exist", grid,
         [](Engine &e, int) { send(e, waterKind, "object", {0, 0, 4}); }, false},
        {"an inactive object", grid, [](Engine &e, int o) { e.table.objects.at(o)->active = false; }, true},
        {"a deleted object", grid, [](Engine &e, int o) { deleteObject(e, o); }, true},
        {"a group that changed", grid,
         [](Engine &e, int o) { e.table.objects.at(o)->groups[0] = makeGrid(4); }, true},
    };
    for (const Row &row : rows) {
        Engine e;
        e.now = 0;
        const int object = row.makeObject(e);
        startWater(e, object, 2, 1, 1);
        row.afterwards(e, object);
        EXPECT_EQ(e.table.waters.at(0)->setUp, row.bound) << row.what;
        runPasses(e, 3, updateWaters);
        if (const cObject *o = e.table.objects.at(object))
            for (const MeshGroup &group : o->groups)
                for (const Vec3 &p : group.positions) EXPECT_EQ(p.y, 0) << row.what;
    }
}

TEST(Water, BindingTheSameGroupAgainKeepsTheVelocities) {
    Engine e;
    e.now = 0;
    const int object = addObject(e, {makeGrid(5), makeGrid(4)});
    startWater(e, object, 2, 2, 2);
    runPasses(e, 1, updateWaters);
    const cWater &water = *e.table.waters.at(0);
    const float moving = water.velocity[12];
    ASSERT_NE(moving, 0);
    send(e, waterKind, "object", {0, float(object), 0});
    EXPECT_EQ(water.velocity[12], moving);
    send(e, waterKind, "object", {0, float(object), 1});
    EXPECT_EQ(water.gridSide, 4);
    EXPECT_EQ(water.velocity[12], 0) << "a new group: fresh arrays";
}

TEST(Water, PeriodsAreSixteenBitsWithoutWrapping) {
    Engine e;
    e.now = 0;
    const int object = addObject(e, {makeGrid(5)});
    startWater(e, object, 3, 0, 0, 0);  // no drops, no springs: each step multiplies by 0.8
    e.table.objects.at(object)->groups[0].positions[12].y = 10;
    send(e, waterKind, "speed", {0, 100000, 100000});
    EXPECT_EQ(e.table.waters.at(0)->stepPeriod, 32767);
    runPasses(e, 100, updateWaters);
    EXPECT_EQ(height(e, object, 12), 10) << "the next step is 32.767 s away";

    send(e, waterKind, "speed", {0, -5, 10});
    runPasses(e, 3, updateWaters, 1);
    EXPECT_FLOAT_EQ(height(e, object, 12), 10 * 0.8f * 0.8f * 0.8f) << "a negative period steps on every pass";
}

TEST(Water, SortFacesLaysTheTrianglesOutAsAGrid) {
    Engine e;
    MeshGroup group = makeGroup(makeGrid(3).positions, std::vector<uint16_t>(9, 8));  // three triangles
    const int object = addObject(e, {std::move(group)});
    send(e, kindNew, "cWater", {float(object)});
    send(e, waterKind, "sortfaces", {0});
    const std::vector<uint16_t> expected = {0, 1, 4, 0, 4, 3, 1, 2, 5};  // the second cell is cut short
    EXPECT_EQ(e.table.objects.at(object)->groups[0].faceSets[0].allIndices, expected);
}

TEST(Water, NewDeleteAndStatus) {
    Engine e;
    const int object = addObject(e, {makeGrid(4)});
    EXPECT_EQ(send(e, kindNew, "cWater", {float(object)}).result, 0);
    EXPECT_EQ(send(e, kindNew, "cWater", {float(object)}).result, 1);
    EXPECT_EQ(e.table.waters.count, 2);
    EXPECT_EQ(send(e, kindStatus, "cWater", {1}).result, 0);
    send(e, waterKind, "active", {1, 0.9f});
    EXPECT_EQ(send(e, kindStatus, "cWater", {1}).result, 0) << "0.9 truncates to 0";
    send(e, waterKind, "active", {1, 1});
    EXPECT_EQ(send(e, kindStatus, "cWater", {1}).result, 1);
    EXPECT_FALSE(send(e, waterKind, "splash", {1}).recognised);
    EXPECT_TRUE(send(e, waterKind, "splash", {7}).recognised) << "an empty slot takes any name";
    EXPECT_EQ(send(e, kindDelete, "cWater", {1}).result, 1);
    EXPECT_EQ(e.table.waters.at(1), nullptr);
    EXPECT_EQ(e.table.waters.count, 1);
}

TEST(Water, AStiffnessOutsideTheStableRangeIsClampedWithAMessage) {
    struct Row {
        int n;
        float given, kept;
    };
    const float most48 = (2 - 1 / 48.0f) / (4 + 4 * std::sqrt(2.0f)), most16 = (2 - 1 / 16.0f) / (4 + 4 * std::sqrt(2.0f));
    const Row rows[] = {
        {48, 0.02f, 0.02f}, {48, 0.2f, 0.2f}, {48, most48, most48},  // inside: kept
        {48, 0.21f, most48}, {16, 0.205f, most16}, {16, -0.1f, 0},  // outside: the nearest end
        {16, std::nanf(""), 0},
    };
    for (const Row &row : rows) {
        Engine e;
        const int object = addObject(e, {makeGrid(row.n)});
        e.table.objects.at(object)->name = "lake";
        send(e, kindNew, "cWater", {float(object)});
        ::testing::internal::CaptureStderr();
        send(e, waterKind, "wave", {0, 0, 16, row.given});
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(e.table.waters.at(0)->stiffness, row.kept) << row.given << " on " << row.n;
        EXPECT_EQ(message.empty(), row.kept == row.given) << message;
        if (!message.empty())
            EXPECT_TRUE(message.starts_with("tessary: water on \"lake\": stiffness ")) << message;
    }

    // Bound to a smaller grid, a stiffness stable on the larger one is clamped again.
    Engine e;
    const int object = addObject(e, {makeGrid(48), makeGrid(4)});
    send(e, kindNew, "cWater", {float(object)});
    send(e, waterKind, "wave", {0, 0, 16, 0.2f});
    ::testing::internal::CaptureStderr();
    send(e, waterKind, "object", {0, float(object), 1});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: water on \"\": stiffness 0.2 is outside the stable range 0 to 0.181218 of its 4 x 4 grid; "
              "0.181218 is used\n");
}

TEST(Water, RipplesDieDownAtTheMostStiffnessAndGrowJustAboveIt) {
    struct Row {
        float share;  // of the most stiffness
        int passes;
        bool settles;
    };
    // (Above it the heights would overflow and start again flat within 2000 steps.)
    for (const Row row : {Row{1, 2000, true}, Row{1.02f, 200, false}}) {
        Engine e;
        e.now = 0;
        MeshGroup grid = makeGrid(48);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> anyHeight(-10, 10);
        for (Vec3 &p : grid.positions) p.y = anyHeight(random);
        const int object = addObject(e, {std::move(grid)});
        startWater(e, object, 3, 0, 0);  // no drops
        e.table.waters.at(0)->stiffness = row.share * stableStiffness(48);
        runPasses(e, row.passes, updateWaters);
        if (row.settles) EXPECT_LT(largestHeight(e, object), 1e-3) << "settled";
        else EXPECT_GT(largestHeight(e, object), 1e3) << "grew";
    }
}
