// Fluid surfaces without GL: sources, kicks and the fixed border against values worked out
// by hand, bad positions and parameters, the stable wave speeds, and the generic rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "command_helper.h"
#include "effects/fluid.h"
#include "effects/surface_builders.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t fluidKind = 15;

struct Expected {
    int vertex;
    float height;
};

// An active fluid on an n x n grid object; the object's slot. Its first update fixes the
// step timer, so steps run from the second pass on, one per 10 ms pass.
int startFluid(Engine &e, int n) {
    e.now = 0;
    const int object = addObject(e, {makeGrid(n)});
    EXPECT_EQ(send(e, kindNew, "cFluide", {float(object)}).result, 0);
    send(e, fluidKind, "active", {0, 1});
    return object;
}

bool onBorder(int k, int n) { return k % n == 0 || k % n == n - 1 || k / n == 0 || k / n == n - 1; }

}  // namespace

TEST(Fluid, AnImpulseFollowsItsSineForItsTimeThenStops) {
    Engine e;
    const int object = startFluid(e, 5);
    send(e, fluidKind, "duration", {0, 50});
    send(e, fluidKind, "addimpulse", {0, 0, 2, 2, 100});  // row 0, column 2: a border vertex, never integrated
    // Pass j runs at now = 10 j with phase 0.004 j; the first fixes the end at 60 and the step
    // timer at 20. The source drives vertex 2 while now <= 60, then keeps its last height.
    const float expected[] = {0, 2 * std::sin(0.8f), 2 * std::sin(1.2f), 2 * std::sin(1.6f), 2 * std::sin(2.0f),
                              2 * std::sin(2.4f), 2 * std::sin(2.4f), 2 * std::sin(2.4f)};
    for (int j = 1; j <= 8; ++j) {
        runPasses(e, 1, updateFluids);
        EXPECT_NEAR(height(e, object, 2), expected[j - 1], 1e-5) << "pass " << j;
    }
    send(e, fluidKind, "duration", {0, 5000});
    runPasses(e, 1, updateFluids);
    EXPECT_NEAR(height(e, object, 2), 2 * std::sin(3.6f), 1e-5) << "\"duration\" restarts the sources";
}

TEST(Fluid, AKickSpreadsInARing) {
    Engine e;
    const int object = startFluid(e, 7);
    send(e, fluidKind, "addperturb", {0, 3, 3, 1});  // the centre, vertex 24
    runPasses(e, 2, updateFluids);
    // With the defaults the Laplacian gives 0.004 / 0.0002 = 20 per unit, heights 0.004 of the
    // velocity. Centre: v = -4 * 20 = -80, h = -0.32 (the kick itself overwritten by its cell);
    // its four neighbours along the lines: v = 20, h = 0.08; the diagonal ones nothing yet.
    const int lines[] = {17, 23, 25, 31}, diagonals[] = {16, 18, 30, 32}, further[] = {10, 22, 26, 38};
    EXPECT_NEAR(height(e, object, 24), -0.32f, 1e-6);
    for (int k : lines) EXPECT_NEAR(height(e, object, k), 0.08f, 1e-6) << k;
    for (int k : diagonals) EXPECT_EQ(height(e, object, k), 0) << k;

    // Second step. Centre: Laplacian 4 * 0.08 + 4 * 0.32 = 1.6, v = -80 + 32 = -48, h = -0.512.
    // Along the lines: -0.32 - 4 * 0.08 = -0.64, v = 20 - 12.8 = 7.2, h = 0.08 + 0.0288.
    // Diagonals: 0.16, v = 3.2, h = 0.0128. Two away along the lines: 0.08, v = 1.6, h = 0.0064.
    runPasses(e, 1, updateFluids);
    EXPECT_NEAR(height(e, object, 24), -0.512f, 1e-5);
    for (int k : lines) EXPECT_NEAR(height(e, object, k), 0.1088f, 1e-6) << k;
    for (int k : diagonals) EXPECT_NEAR(height(e, object, k), 0.0128f, 1e-6) << k;
    for (int k : further) EXPECT_NEAR(height(e, object, k), 0.0064f, 1e-6) << k;
}

TEST(Fluid, TheBorderIsNeverIntegrated) {
    Engine e;
    const int object = startFluid(e, 5);
    send(e, fluidKind, "addperturb", {0, 0, 2, 1});  // a border vertex
    runPasses(e, 2, updateFluids);
    EXPECT_EQ(height(e, object, 2), 0) << "overwritten by its cell at the step's copy";
    EXPECT_NEAR(height(e, object, 7), 0.08f, 1e-6) << "after pushing its interior neighbour once";
    runPasses(e, 50, updateFluids);
    bool interiorMoved = false;
    for (int k = 0; k < 25; ++k) {
        if (onBorder(k, 5))
            EXPECT_EQ(height(e, object, k), 0) << k;
        else
            interiorMoved = interiorMoved || height(e, object, k) != 0;
    }
    EXPECT_TRUE(interiorMoved);
}

TEST(Fluid, PositionsOffTheGroupAndAZeroWaveWeightDoNothing) {
    Engine e;
    const int object = startFluid(e, 5);
    const float places[][2] = {{5, 0}, {-1, 7}, {1e9f, 1e9f}, {0, -1}};
    for (const auto &place : places) {
        send(e, fluidKind, "addperturb", {0, place[0], place[1], 9});
        send(e, fluidKind, "addimpulse", {0, place[0], place[1], 9, 1});
    }
    for (int k = 0; k < 25; ++k) EXPECT_EQ(height(e, object, k), 0) << k;
    EXPECT_TRUE(e.table.fluids.at(0)->sources.empty());

    send(e, fluidKind, "waveweight", {0, 0});
    send(e, fluidKind, "addperturb", {0, 2, 2, 1});
    runPasses(e, 5, updateFluids);
    for (int k = 0; k < 25; ++k) EXPECT_TRUE(std::isfinite(height(e, object, k))) << k;

    Engine unbound;
    EXPECT_EQ(send(unbound, kindNew, "cFluide", {3}).result, 0) << "no object 3";
    send(unbound, fluidKind, "active", {0, 1});
    send(unbound, fluidKind, "addperturb", {0, 0, 0, 1});
    send(unbound, fluidKind, "update", {0});
    EXPECT_FALSE(unbound.table.fluids.at(0)->setUp);
}

TEST(Fluid, AnInactiveObjectStopsTheStepsAndThePhase) {
    Engine e;
    const int object = startFluid(e, 5);
    e.table.objects.at(object)->active = false;
    send(e, fluidKind, "addperturb", {0, 2, 2, 1});
    runPasses(e, 3, updateFluids);
    EXPECT_EQ(e.table.fluids.at(0)->phase, 0);
    EXPECT_EQ(height(e, object, 12), 1);
    e.table.objects.at(object)->active = true;
    send(e, fluidKind, "update", {0});
    EXPECT_FLOAT_EQ(e.table.fluids.at(0)->phase, 0.004f) << "\"update\" runs a step call";
}

TEST(Fluid, NewDeleteAndStatus) {
    Engine e;
    const int object = addObject(e, {makeGrid(4)});
    EXPECT_EQ(send(e, kindNew, "cFluide", {float(object)}).result, 0);
    for (const Vec3 &normal : e.table.objects.at(object)->groups[0].normals) EXPECT_EQ(normal.y, 1) << "set-up";
    EXPECT_EQ(send(e, kindStatus, "cFluide", {0}).result, 0);
    send(e, fluidKind, "active", {0, 1});
    EXPECT_EQ(send(e, kindStatus, "cFluide", {0}).result, 1);
    EXPECT_FALSE(send(e, fluidKind, "stir", {0}).recognised);
    EXPECT_EQ(send(e, kindDelete, "cFluide", {0}).result, 1);
    EXPECT_EQ(e.table.fluids.at(0), nullptr);
}

TEST(Fluid, AWaveSpeedOutsideTheStableRangeRaisesTheWeightWithAMessage) {
    struct Row {
        float waveTime, waveWeight, kept;
    };
    const Row rows[] = {
        {0.004f, 0.0002f, 0.0002f},   // the defaults: speed 0.08
        {0.01f, 0.0002f, 0.0002f},    // speed 0.5, the fastest stable
        {0.004f, 0, 0},               // no waves
        {0.02f, 0.0002f, 0.0008f},    // speed 2
        {0.004f, -0.0002f, 0.000032f},  // negative
    };
    for (const Row &row : rows) {
        Engine e;
        const int object = startFluid(e, 5);
        e.table.objects.at(object)->name = "pool";
        ::testing::internal::CaptureStderr();
        send(e, fluidKind, "waveweight", {0, row.waveWeight});
        send(e, fluidKind, "wavetime", {0, row.waveTime});
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(e.table.fluids.at(0)->waveWeight, row.kept) << row.waveTime << ", " << row.waveWeight;
        EXPECT_EQ(message.empty(), row.kept == row.waveWeight) << message;
        if (!message.empty()) EXPECT_TRUE(message.starts_with("tessary: fluide on \"pool\": wave speed ")) << message;
    }
}

TEST(Fluid, AKickKeepsItsSizeAtTheFastestStableSpeedAndGrowsJustAboveIt) {
    struct Row {
        float share;  // of the fastest stable speed
        int passes;
        bool bounded;
    };
    for (const Row row : {Row{1, 2000, true}, Row{1.05f, 100, false}}) {
        Engine e;
        const int object = startFluid(e, 32);
        send(e, fluidKind, "speed", {0, 0});
        cFluide &fluid = *e.table.fluids.at(0);
        fluid.waveWeight = fluid.waveTime * fluid.waveTime / (row.share * maxWaveSpeed);
        send(e, fluidKind, "addperturb", {0, 16, 16, 1});
        runPasses(e, row.passes, updateFluids);
        float largest = 0;
        for (const Vec3 &p : e.table.objects.at(object)->groups[0].positions) largest = std::fmax(largest, std::fabs(p.y));
        if (row.bounded) EXPECT_LT(largest, 3) << "waves travel without growing";
        else EXPECT_GT(largest, 1e3) << "grew";
    }
}
