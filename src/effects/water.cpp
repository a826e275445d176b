// Water surfaces. Main thread: set-up and commands between frames, steps among the per-frame
// updates of every idle pass.
#include "effects/water.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "effects/surface_grid.h"
#include "scene/object.h"

namespace tessary {

namespace {

// The eight neighbours of a vertex: offsets along the row and the column, and the weight of
// the spring (1 along the grid lines, 1/sqrt(2) across the diagonals).
struct Neighbour {
    int32_t dx, dy;
    float weight;
};

constexpr float diagonal = 0.70710677f;
constexpr Neighbour neighbours[8] = {
    {-1, 0, 1}, {0, -1, 1}, {1, 0, 1}, {0, 1, 1},
    {-1, -1, diagonal}, {1, -1, diagonal}, {-1, 1, diagonal}, {1, 1, diagonal},
};

bool interior(int32_t x, int32_t y, int32_t n) { return x >= 1 && x <= n - 2 && y >= 1 && y <= n - 2; }

// The force on vertex (x, y), neighbour by neighbour: for the two outer rings of the grid.
float ringForce(const Vec3 *heights, int32_t n, int32_t x, int32_t y) {
    const float h = heights[x + y * n].y;
    float force = 0;
    for (const Neighbour &c : neighbours) {
        const int32_t cx = x + c.dx, cy = y + c.dy;
        if (cx < 0 || cx >= n || cy < 0 || cy >= n) continue;
        const int ends = int(interior(x, y, n)) + int(interior(cx, cy, n));
        force += float(ends) * c.weight * (heights[cx + cy * n].y - h);
    }
    return force;
}

// The force on the vertex at p further inside, where both ends of every pair are interior:
// twice the eight pulls.
float innerForce(const Vec3 *p, int32_t n) {
    const float h = p->y;
    const float lines = p[-1].y + p[1].y + p[-n].y + p[n].y - 4 * h;
    const float diagonals = p[-n - 1].y + p[-n + 1].y + p[n - 1].y + p[n + 1].y - 4 * h;
    return 2 * (lines + diagonal * diagonals);
}

// Every interior vertex b pulls on each neighbour c with d = (h[b] - h[c]) * weight: force[b]
// loses d and force[c] gains it; border vertices are never centres. Gathered per vertex, that
// is weight * (h[c] - h[b]) once for each end of the pair that is interior.
void gatherForces(cWater &water, const Vec3 *heights) {
    const int32_t n = water.gridSide;
    for (int32_t y = 0; y < n; ++y) {
        float *force = water.force.data() + y * n;
        if (y < 2 || y > n - 3) {
            for (int32_t x = 0; x < n; ++x) force[x] = ringForce(heights, n, x, y);
            continue;
        }
        for (int32_t x : {0, 1, n - 2, n - 1}) force[x] = ringForce(heights, n, x, y);
        const Vec3 *row = heights + y * n;
        for (int32_t x = 2; x <= n - 3; ++x) force[x] = innerForce(row + x, n);
    }
}

// Sets the height of vertex (x, y) when it lies on the grid.
void raise(const cWater &water, MeshGroup &grid, int32_t x, int32_t y) {
    const int32_t n = water.gridSide;
    if (x >= 0 && x < n && y >= 0 && y < n) grid.positions[x + y * n].y = water.dropHeight;
}

// A drop at (dropX, dropY), or at a random cell where they are negative. Vertices off the
// grid are left alone.
void drop(const cWater &water, MeshGroup &grid) {
    const int32_t n = water.gridSide;
    const int32_t x = water.dropX >= 0 ? water.dropX : std::rand() % (n - 1);
    const int32_t y = water.dropY >= 0 ? water.dropY : std::rand() % (n - 1);
    switch (water.dropMode) {
    case 0:
        raise(water, grid, x, y);
        raise(water, grid, x + 1, y);
        raise(water, grid, x, y + 1);
        raise(water, grid, x + 1, y + 1);
        break;
    case 1:
        for (int32_t column = x; column <= n - 2; ++column) raise(water, grid, column, y);
        break;
    case 2:
        raise(water, grid, x, y);
        break;
    default:
        break;
    }
}

void setSpeed(cWater &water, const float *a) {
    const int32_t now = water.engine->now;
    water.stepPeriod = truncateToInt16(a[0]);
    water.dropPeriod = truncateToInt16(a[1]);
    water.nextStep = tickAfter(now, water.stepPeriod);
    water.nextDrop = tickAfter(now, water.dropPeriod);
}

// Clamps the stiffness into the stable range of the bound grid, with a message: outside it
// the ripples grow without end until the heights overflow.
void limitStiffness(cWater &water) {
    if (!water.setUp) return;
    const float most = stableStiffness(water.gridSide), given = water.stiffness;
    if (given >= 0 && given <= most) return;
    water.stiffness = given > most ? most : 0.0f;  // NaN as 0
    char text[200];
    std::snprintf(text, sizeof text, "stiffness %g is outside the stable range 0 to %g of its %d x %d grid; %g is used",
                  double(given), double(most), water.gridSide, water.gridSide, double(water.stiffness));
    reportSurfaceProblem(*water.engine, "water", water.object, text);
}

void setWave(cWater &water, const float *a) {
    water.dropMode = truncateToInt16(a[0]);
    water.dropHeight = a[1];
    water.stiffness = a[2];
    limitStiffness(water);
}

// After heights overflowed (a huge drop height): the surface starts again flat and still.
void flatten(cWater &water, MeshGroup &grid) {
    flattenAfterOverflow(*water.engine, "water", water.object, grid, water.vertexCount, water.overflowed);
    std::fill(water.velocity.begin(), water.velocity.end(), 0.0f);
}

void sortFaces(cWater &water, const float *) {
    if (water.setUp) sortSurfaceFaces(*water.engine, water.object, water.group, water.gridSide, water.upsideDown);
}

constexpr InstanceCommand<cWater> waterCommands[] = {
    {"active", 1, [](cWater &w, const float *a) { w.active = truncateToInt(a[0]) != 0; }},
    {"object", 2, [](cWater &w, const float *a) { setUpWater(w, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"speed", 2, setSpeed},
    {"wave", 3, setWave},
    {"coord", 2, [](cWater &w, const float *a) {
         w.dropX = truncateToInt16(a[0]);
         w.dropY = truncateToInt16(a[1]);
     }},
    {"sortfaces", 0, sortFaces},
};

}  // namespace

int createWater(Engine &engine, int32_t object) {
    const int slot = engine.table.waters.create();
    if (slot < 0) return -1;
    cWater &water = *engine.table.waters.at(slot);
    water.engine = &engine;
    water.nextDrop = water.nextStep = tickAfter(engine.now, 10);
    setUpWater(water, object, 0);
    return slot;
}

void setUpWater(cWater &water, int32_t object, int32_t group) {
    if (!bindSurface(water, *water.engine, object, group, "water")) return;
    if (water.stepPeriod < 1) water.stepPeriod = 10;
    if (water.dropPeriod < 1) water.dropPeriod = 10;
    water.velocity.assign(water.vertexCount, 0.0f);
    water.force.assign(water.vertexCount, 0.0f);
    limitStiffness(water);
}

// A ripple whose springs pull with lambda per unit of height changes per step by v' = v -
// stiffness lambda h, h' = h + v' - h / n, and dies down while stiffness lambda < 4 - 2 / n.
// Counted from both ends, the springs' largest lambda stays below 2 (4 + 8 / sqrt 2): heights
// alternating along one axis and equal along the other.
float stableStiffness(int32_t n) { return (2.0f - 1.0f / float(n)) / (4.0f + 4.0f * std::sqrt(2.0f)); }

void updateWaters(Engine &engine) {
    auto &waters = engine.table.waters;
    for (int i = 0; i < waters.count; ++i)
        if (cWater *water = waters.at(i)) updateWater(engine, *water);
}

void updateWater(Engine &engine, cWater &water) {
    if (!water.active || !water.setUp) return;
    MeshGroup *grid = activeSurfaceGroup(engine, water.object, water.group, water.vertexCount);
    if (!grid || !tickReached(engine.now, water.nextStep)) return;
    water.nextStep = tickAfter(engine.now, water.stepPeriod);
    if (tickPassed(engine.now, water.nextDrop)) {
        drop(water, *grid);
        water.nextDrop = tickAfter(engine.now, water.dropPeriod);
    }
    if (!stepWaterSprings(water, *grid)) flatten(water, *grid);
    computeGridNormals(*grid, water.gridSide, water.upsideDown);
    refreshGroupVertexBuffers(*grid);
}

bool stepWaterSprings(cWater &water, MeshGroup &grid) {
    Vec3 *positions = grid.positions.data();
    gatherForces(water, positions);
    // Vertices past the n x n grid have no force (their entries stay 0) but still settle.
    const float side = static_cast<float>(water.gridSide);
    const float stiffness = water.stiffness;
    float *velocity = water.velocity.data();
    const float *force = water.force.data();
    bool overflowed = false;
    for (int32_t k = 0; k < water.vertexCount; ++k) {
        velocity[k] += force[k] * stiffness;
        const float h = positions[k].y;
        positions[k].y = h + velocity[k] - h / side;
        overflowed |= isOverflowed(positions[k].y);
    }
    return !overflowed;
}

bool handleWaterCommand(Engine &engine, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(waterCommands, engine.table.waters.at(truncateToInt(args[0])), name, args, result);
}

CommandList waterCommandList() { return listCommands(waterCommands); }

namespace {

constexpr GenericCommand waterGenericCommands[] = {
    {kindNew, 5, "cWater", 1, [](Engine &e, const float *a) { return createWater(e, truncateToInt(a[0])); }},
    {kindDelete, 8, "cWater", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.waters, a); }},
    {kindStatus, 5, "cWater", 1, [](Engine &e, const float *a) { return activeFlag(e.table.waters, a); }},
};

}  // namespace

constinit const ClassRow waterRow{
    .statement = "water",
    .kind = 3,
    .listRank = 9,
    .generic = waterGenericCommands,
    .commands = handleWaterCommand,
    .commandList = waterCommandList,
    .update = updateWaters,
    .teardown = [](Engine &e) { freeRange(e.table.waters); },
};

}  // namespace tessary
