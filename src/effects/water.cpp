// Water surfaces. Main thread: set-up and commands between frames, steps among the per-frame
// updates of every idle pass.
#include "effects/water.h"

#include <algorithm>
#include <cstdlib>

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

void setWave(cWater &water, const float *a) {
    water.dropMode = truncateToInt16(a[0]);
    water.dropHeight = a[1];
    water.stiffness = a[2];
}

void sortFaces(cWater &water, const float *) {
    if (!water.setUp) return;
    if (MeshGroup *grid = meshGroupAt(*water.engine, water.object, water.group)) sortGridFaces(*grid, water.gridSide);
}

constexpr InstanceCommand<cWater> waterCommands[] = {
    {"active", [](cWater &w, const float *a) { w.active = truncateToInt(a[0]) != 0; }},
    {"object", [](cWater &w, const float *a) { setUpWater(w, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"speed", setSpeed},
    {"wave", setWave},
    {"coord", [](cWater &w, const float *a) {
         w.dropX = truncateToInt16(a[0]);
         w.dropY = truncateToInt16(a[1]);
     }},
    {"sortfaces", sortFaces},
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
    if (!bindSurface(water, *water.engine, object, group)) return;
    if (water.stepPeriod < 1) water.stepPeriod = 10;
    if (water.dropPeriod < 1) water.dropPeriod = 10;
    water.velocity.assign(water.vertexCount, 0.0f);
    water.force.assign(water.vertexCount, 0.0f);
}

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
    stepWaterSprings(water, *grid);
    computeGridNormals(*grid, water.gridSide);
    refreshGroupVertexBuffers(*grid);
}

void stepWaterSprings(cWater &water, MeshGroup &grid) {
    Vec3 *positions = grid.positions.data();
    gatherForces(water, positions);
    // Vertices past the n x n grid have no force (their entries stay 0) but still settle.
    const float side = static_cast<float>(water.gridSide);
    const float stiffness = water.stiffness;
    float *velocity = water.velocity.data();
    const float *force = water.force.data();
    for (int32_t k = 0; k < water.vertexCount; ++k) {
        velocity[k] += force[k] * stiffness;
        const float h = positions[k].y;
        positions[k].y = h + velocity[k] - h / side;
    }
}

bool handleWaterCommand(Engine &engine, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(waterCommands, engine.table.waters.at(truncateToInt(args[0])), name, args, result);
}

}  // namespace tessary
