// Fluid surfaces. Main thread: set-up and commands between frames, steps among the per-frame
// updates of every idle pass, right after the water surfaces.
#include "effects/fluid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "effects/surface_grid.h"
#include "scene/object.h"

namespace tessary {

namespace {

// Vertex n * row + column of the addressed grid, or -1 when either coordinate is negative
// or the index reaches the vertex count.
int32_t cellIndex(const cFluide &fluid, float row, float column) {
    const int64_t r = truncateToInt(row), c = truncateToInt(column);
    const int64_t k = fluid.gridSide * r + c;
    return r >= 0 && c >= 0 && k < fluid.vertexCount ? static_cast<int32_t>(k) : -1;
}

// One pass along row y. Its interior cells take the velocity from the Laplacian of the grid's
// heights, then their heights; row y - 1 of the grid takes its cells' heights, which no later
// row reads. Each of the grid's heights is loaded once. True when a height row y - 1 took is
// infinite or NaN.
bool integrateRow(const Vec3 *__restrict row, Vec3 *__restrict previousRow, const Vec3 *__restrict nextRow,
                  float *__restrict velocity, float *__restrict height, const float *__restrict previousHeight,
                  int32_t n, float acceleration, float dt) {
    float left = row[0].y, centre = row[1].y;
    bool overflowed = isOverflowed(previousHeight[0]) || isOverflowed(previousHeight[n - 1]);
    previousRow[0].y = previousHeight[0];
    for (int32_t x = 1; x < n - 1; ++x) {
        const float right = row[x + 1].y;
        const float laplacian = right + left + previousRow[x].y + nextRow[x].y - 4 * centre;
        previousRow[x].y = previousHeight[x];
        overflowed |= isOverflowed(previousHeight[x]);
        velocity[x] += laplacian * acceleration;
        height[x] += velocity[x] * dt;
        left = centre;
        centre = right;
    }
    previousRow[n - 1].y = previousHeight[n - 1];
    return overflowed;
}

void addImpulse(cFluide &fluid, const float *a) {
    const int32_t k = cellIndex(fluid, a[0], a[1]);
    if (k < 0) return;
    const FluidSource source{k, a[2], a[3]};
    auto same = std::find_if(fluid.sources.begin(), fluid.sources.end(), [k](const FluidSource &s) { return s.vertex == k; });
    if (same != fluid.sources.end())
        *same = source;
    else
        fluid.sources.push_back(source);
}

void addPerturbation(cFluide &fluid, const float *a) {
    const int32_t k = cellIndex(fluid, a[0], a[1]);
    MeshGroup *grid = meshGroupAt(*fluid.engine, fluid.object, fluid.group);
    if (k >= 0 && grid && k < static_cast<int32_t>(grid->positions.size())) grid->positions[k].y = a[2];
}

void sortFaces(cFluide &fluid, const float *) {
    if (fluid.setUp) sortSurfaceFaces(*fluid.engine, fluid.object, fluid.group, fluid.gridSide, fluid.upsideDown);
}

// A wave of Laplacian -lambda h changes per step by v' = v - (t / w) lambda h, h' = h + t v',
// t the wave time and w the wave weight: it keeps its size while t^2 / w lambda <= 4, and
// lambda stays below 8. A faster wave speed t^2 / w grows without end: the weight is raised
// to what the fastest stable speed needs, with a message.
void limitWaveSpeed(cFluide &fluid) {
    if (fluid.waveWeight == 0) return;
    const float speed = fluid.waveTime * fluid.waveTime / fluid.waveWeight;
    if (speed >= 0 && speed <= maxWaveSpeed) return;
    fluid.waveWeight = fluid.waveTime * fluid.waveTime / maxWaveSpeed;
    char text[240];
    std::snprintf(text, sizeof text,
                  "wave speed wavetime^2 / waveweight = %g is outside the stable range 0 to %g; waveweight %g is used",
                  double(speed), double(maxWaveSpeed), double(fluid.waveWeight));
    reportSurfaceProblem(*fluid.engine, "fluide", fluid.object, text);
}

// After heights overflowed: the surface and its cells start again flat and still.
void flatten(cFluide &fluid, MeshGroup &grid) {
    flattenAfterOverflow(*fluid.engine, "fluide", fluid.object, grid, fluid.gridSide * fluid.gridSide, fluid.overflowed);
    std::fill(fluid.velocity.begin(), fluid.velocity.end(), 0.0f);
    std::fill(fluid.height.begin(), fluid.height.end(), 0.0f);
}

constexpr InstanceCommand<cFluide> fluidCommands[] = {
    {"active", 1, [](cFluide &f, const float *a) { f.active = a[0] != 0; }},
    {"defobj", 2, [](cFluide &f, const float *a) { setUpFluid(f, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"speed", 1, [](cFluide &f, const float *a) {
         f.period = truncateToInt(a[0]);
         f.nextStep = tickAfter(f.engine->now, f.period);
     }},
    {"duration", 1, [](cFluide &f, const float *a) {
         f.duration = truncateToInt(a[0]);
         f.sourcesOn = true;
         f.endTime = 0;
     }},
    {"wavetime", 1, [](cFluide &f, const float *a) {
         f.waveTime = a[0];
         limitWaveSpeed(f);
     }},
    {"waveweight", 1, [](cFluide &f, const float *a) {
         f.waveWeight = a[0];
         limitWaveSpeed(f);
     }},
    {"addimpulse", 4, addImpulse},
    {"addperturb", 3, addPerturbation},
    {"sortfaces", 0, sortFaces},
    {"update", 0, [](cFluide &f, const float *) { updateFluid(*f.engine, f); }},
};

}  // namespace

int createFluid(Engine &engine, int32_t object) {
    const int slot = engine.table.fluids.create();
    if (slot < 0) return -1;
    cFluide &fluid = *engine.table.fluids.at(slot);
    fluid.engine = &engine;
    setUpFluid(fluid, object, 0);
    return slot;
}

void setUpFluid(cFluide &fluid, int32_t object, int32_t group) {
    if (!bindSurface(fluid, *fluid.engine, object, group, "fluide")) return;
    fluid.velocity.assign(fluid.vertexCount, 0.0f);
    fluid.height.assign(fluid.vertexCount, 0.0f);
    fluid.sources.clear();
    if (!fluid.setUp) return;
    std::vector<Vec3> &normals = meshGroupAt(*fluid.engine, object, group)->normals;
    std::fill(normals.begin(), normals.end(), Vec3{0, 1, 0});
}

void updateFluids(Engine &engine) {
    auto &fluids = engine.table.fluids;
    for (int i = 0; i < fluids.count; ++i)
        if (cFluide *fluid = fluids.at(i)) updateFluid(engine, *fluid);
}

void updateFluid(Engine &engine, cFluide &fluid) {
    if (!fluid.active || !fluid.setUp) return;
    MeshGroup *grid = activeSurfaceGroup(engine, fluid.object, fluid.group, fluid.vertexCount);
    if (!grid) return;
    if (fluid.endTime == 0) fluid.endTime = tickAfter(engine.now, fluid.duration);
    if (fluid.nextStep == 0) fluid.nextStep = tickAfter(engine.now, fluid.period);
    // The phase runs on every pass; steps follow the period.
    fluid.phase += fluid.waveTime;
    if (!tickReached(engine.now, fluid.nextStep)) return;
    if (tickPassed(engine.now, fluid.endTime)) fluid.sourcesOn = false;
    if (!stepFluidWaves(fluid, *grid)) flatten(fluid, *grid);
    computeGridNormals(*grid, fluid.gridSide, fluid.upsideDown);
    fluid.nextStep = tickAfter(engine.now, fluid.period);
    refreshGroupVertexBuffers(*grid);
}

bool stepFluidWaves(cFluide &fluid, MeshGroup &grid) {
    const int32_t n = fluid.gridSide;
    Vec3 *positions = grid.positions.data();
    float *velocity = fluid.velocity.data();
    float *height = fluid.height.data();
    if (fluid.sourcesOn) {
        for (const FluidSource &source : fluid.sources)
            if (source.vertex < n * n) height[source.vertex] = std::sin(source.frequency * fluid.phase) * source.amplitude;
    }
    // Interior cells accelerate by the Laplacian of the grid's heights as they were before
    // this step; a wave weight of 0 would divide by zero, so it gives no acceleration.
    const float acceleration = fluid.waveWeight != 0 ? fluid.waveTime / fluid.waveWeight : 0.0f;
    const float dt = fluid.waveTime;
    bool overflowed = false;
    for (int32_t y = 1; y < n - 1; ++y) {
        Vec3 *row = positions + y * n;
        overflowed |= integrateRow(row, row - n, row + n, velocity + y * n, height + y * n, height + (y - 1) * n, n,
                                   acceleration, dt);
    }
    // The last two rows of cells into the grid (the only two when n is 2).
    for (int32_t k = (n - 2) * n; k < n * n; ++k) {
        positions[k].y = height[k];
        overflowed |= isOverflowed(height[k]);
    }
    return !overflowed;
}

bool handleFluidCommand(Engine &engine, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(fluidCommands, engine.table.fluids.at(truncateToInt(args[0])), name, args, result);
}

CommandList fluidCommandList() { return listCommands(fluidCommands); }

namespace {

constexpr GenericCommand fluidGenericCommands[] = {
    {kindNew, 11, "cFluide", 1, [](Engine &e, const float *a) { return createFluid(e, truncateToInt(a[0])); }},
    {kindDelete, 9, "cFluide", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.fluids, a); }},
    {kindStatus, 6, "cFluide", 1, [](Engine &e, const float *a) { return activeFlag(e.table.fluids, a); }},
};

}  // namespace

constinit const ClassRow fluidRow{
    .statement = "fluide",
    .kind = 15,
    .listRank = 10,
    .generic = fluidGenericCommands,
    .commands = handleFluidCommand,
    .commandList = fluidCommandList,
    .update = updateFluids,
    .teardown = [](Engine &e) { freeRange(e.table.fluids); },
};

}  // namespace tessary
