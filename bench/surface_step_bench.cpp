// Step cost of a 255 x 255 water grid and a 255 x 255 fluid grid, in nanoseconds per vertex
// per step, split into the step, the grid normals and the buffer refresh, against a floor
// measured in the same run: a plain loop over flat float arrays doing the same arithmetic per
// vertex (no normals, no upload). Each round times STEPS steps of every variant in turn
// (interleaved) after an untimed warm-up round; medians of ROUNDS rounds (arguments 1 and 2,
// default 9 and 40), in thread CPU time. Needs a display: the buffers are real GL buffer objects.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "effects/fluid.h"
#include "effects/surface_grid.h"
#include "effects/water.h"
#include "scene/object.h"
#include "median.h"

using namespace tessary;

namespace {

constexpr int side = 255;  // the largest grid one group holds (16-bit indices)
constexpr int vertices = side * side;

// A flat grid on an active object with its GPU buffers; the object's slot.
int addGridObject(Engine &e) {
    const int slot = e.table.objects.create(e);
    cObject &object = *e.table.objects.at(slot);
    MeshGroup group;
    for (int k = 0; k < vertices; ++k) group.positions.push_back({float(k % side), 0, -float(k / side)});
    FaceSet set;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const int k = x + y * side;
            for (int i : {k, k + 1, k + side + 1, k, k + side + 1, k + side}) set.allIndices.push_back(uint16_t(i));
        }
    group.faceSets.push_back(std::move(set));
    completeGroup(group);
    object.groups.push_back(std::move(group));
    object.groupCount = 1;
    object.active = true;
    createBuffers(object);
    return slot;
}

// Heights and velocities of a rippled surface, so that no arithmetic runs on zeros.
void ripple(std::vector<Vec3> &positions, std::vector<float> &velocity) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (Vec3 &p : positions) p.y = 10 * unit(random);
    for (float &v : velocity) v = unit(random);
}

// The spring step on flat arrays, as plain as it can be written: per interior vertex the
// eight pulls counted from both ends, then velocity and height of every vertex.
void waterFloor(std::vector<float> &h, std::vector<float> &f, std::vector<float> &v, float stiffness) {
    constexpr float w = 0.70710677f;
    const int n = side;
    for (int y = 1; y < n - 1; ++y)
        for (int x = 1; x < n - 1; ++x) {
            const int k = x + y * n;
            const float lines = h[k - 1] + h[k + 1] + h[k - n] + h[k + n] - 4 * h[k];
            const float diagonals = h[k - n - 1] + h[k - n + 1] + h[k + n - 1] + h[k + n + 1] - 4 * h[k];
            f[k] = 2 * (lines + w * diagonals);
        }
    for (int k = 0; k < n * n; ++k) {
        v[k] += f[k] * stiffness;
        h[k] = h[k] + v[k] - h[k] / float(n);
    }
}

// The wave step on flat arrays: interior Laplacian, velocity, cell height, copy.
void fluidFloor(std::vector<float> &h, std::vector<float> &cell, std::vector<float> &v, float dt, float weight) {
    const int n = side;
    const float acceleration = dt / weight;
    for (int y = 1; y < n - 1; ++y)
        for (int x = 1; x < n - 1; ++x) {
            const int k = x + y * n;
            v[k] += (h[k + 1] + h[k - 1] + h[k - n] + h[k + n] - 4 * h[k]) * acceleration;
            cell[k] += v[k] * dt;
        }
    std::copy(cell.begin(), cell.end(), h.begin());
}

// CPU time of this thread: the machine is shared, and time other programs take the CPU for
// would count in wall time.
double threadNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e9 + now.tv_nsec;
}

double nanosecondsPerVertexStep(int steps, const std::function<void()> &step) {
    const double start = threadNanoseconds();
    for (int i = 0; i < steps; ++i) step();
    return (threadNanoseconds() - start) / steps / vertices;
}

struct Variant {
    std::string name;
    std::function<void()> prepare;  // untimed, before each timed run
    std::function<void()> step;
};

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    RunOptions options;
    options.batch = true;
    if (!startup(options)) {
        std::fprintf(stderr, "surface_step_bench: no GL window (run under an X server)\n");
        return 1;
    }
    Engine &e = *engine;

    const int waterObject = addGridObject(e), fluidObject = addGridObject(e);
    MeshGroup &waterGrid = e.table.objects.at(waterObject)->groups[0];
    MeshGroup &fluidGrid = e.table.objects.at(fluidObject)->groups[0];
    cWater &water = *e.table.waters.at(createWater(e, waterObject));
    water.active = true;
    water.dropMode = 3;  // no drops: the step alone
    water.stepPeriod = 0;
    cFluide &fluid = *e.table.fluids.at(createFluid(e, fluidObject));
    fluid.active = true;
    fluid.period = 0;

    std::vector<float> floorHeights(vertices), floorForce(vertices), floorVelocity(vertices), floorCells(vertices);
    const auto prepareFloor = [&] {
        std::vector<Vec3> positions(vertices);
        ripple(positions, floorVelocity);
        for (int k = 0; k < vertices; ++k) floorHeights[k] = floorCells[k] = positions[k].y;
    };
    const auto prepareWater = [&] { ripple(waterGrid.positions, water.velocity); };
    const auto prepareFluid = [&] {
        ripple(fluidGrid.positions, fluid.velocity);
        for (int k = 0; k < vertices; ++k) fluid.height[k] = fluidGrid.positions[k].y;
    };
    // Every pass is due: the periods are 0 and the clock moves on by a millisecond.
    const auto pass = [&e] { e.now += 1; };
    const auto upload = [](MeshGroup &grid) {
        refreshGroupVertexBuffers(grid);
        glFinish();
    };

    const std::vector<Variant> variants = {
        {"water floor", prepareFloor, [&] { waterFloor(floorHeights, floorForce, floorVelocity, 0.02f); }},
        {"water step", prepareWater, [&] { stepWaterSprings(water, waterGrid); }},
        {"water normals", prepareWater, [&] { computeGridNormals(waterGrid, side, false); }},
        {"water buffer refresh", prepareWater, [&] { upload(waterGrid); }},
        {"water whole update", prepareWater, [&] { pass(), updateWater(e, water), glFinish(); }},
        {"fluid floor", prepareFloor, [&] { fluidFloor(floorHeights, floorCells, floorVelocity, 0.004f, 0.0002f); }},
        {"fluid step", prepareFluid, [&] { stepFluidWaves(fluid, fluidGrid); }},
        {"fluid normals", prepareFluid, [&] { computeGridNormals(fluidGrid, side, false); }},
        {"fluid buffer refresh", prepareFluid, [&] { upload(fluidGrid); }},
        {"fluid whole update", prepareFluid, [&] { pass(), updateFluid(e, fluid), glFinish(); }},
    };
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round <= rounds; ++round) {
        for (const Variant &variant : variants) {
            variant.prepare();
            const double ns = nanosecondsPerVertexStep(steps, variant.step);
            if (round > 0) times[variant.name].push_back(ns);  // round 0 warms up
        }
    }

    std::printf("%d x %d grids (%d vertices), ns of thread CPU time per vertex per step, medians of %d\n"
                "rounds of %d steps, interleaved, after one warm-up round; buffer refresh = positions and\n"
                "normals of the one group, with glFinish; whole update = the frame loop's update of one\n"
                "surface, with glFinish\n",
                side, side, vertices, rounds, steps);
    for (const char *surface : {"water", "fluid"}) {
        const auto m = [&](const char *part) { return bench::median(times[std::string(surface) + " " + part]); };
        const double floor = m("floor"), step = m("step"), whole = m("whole update");
        std::printf("\n  %s\n", surface);
        std::printf("    %-22s %7.2f\n", "floor (flat arrays)", floor);
        std::printf("    %-22s %7.2f   %.2f x floor (target 1.5)\n", "step", step, step / floor);
        std::printf("    %-22s %7.2f\n", "normals", m("normals"));
        std::printf("    %-22s %7.2f\n", "buffer refresh", m("buffer refresh"));
        std::printf("    %-22s %7.2f   %.2f x floor (target 4)\n", "whole update", whole, whole / floor);
    }
    shutdown();
    return 0;
}
