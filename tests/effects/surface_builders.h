// Flat vertex grids on active objects, and a fixed-step run of the engine's per-frame
// updates, for the surface and deformer tests.
#pragma once

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "core/engine.h"
#include "scene/mesh_builders.h"
#include "scene/object.h"

namespace tessary::testing {

// A flat group of `vertices` vertices (0 = a full n x n grid): vertex x + y * n at (x, 0, -y),
// with the grid's two triangles per cell.
inline MeshGroup makeGrid(int n, int vertices = 0) {
    if (vertices == 0) vertices = n * n;
    std::vector<Vec3> positions;
    for (int k = 0; k < vertices; ++k) positions.push_back({float(k % n), 0, -float(k / n)});
    std::vector<uint16_t> indices;
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const uint16_t k = uint16_t(x + y * n);
            indices.insert(indices.end(), {k, uint16_t(k + 1), uint16_t(k + n + 1), k, uint16_t(k + n + 1), uint16_t(k + n)});
        }
    return makeGroup(std::move(positions), std::move(indices));
}

// makeGrid(n) with its triangles in an order of their own, as a mesh tool may write them.
inline MeshGroup makeShuffledGrid(int n) {
    MeshGroup grid = makeGrid(n);
    std::vector<uint16_t> &indices = grid.faceSets[0].allIndices;
    std::vector<std::array<uint16_t, 3>> triangles(indices.size() / 3);
    std::copy(indices.begin(), indices.end(), &triangles[0][0]);
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(n));
    std::copy(&triangles[0][0], &triangles[0][0] + indices.size(), indices.begin());
    return grid;
}

// An active object holding the groups; its slot.
inline int addObject(Engine &e, std::vector<MeshGroup> groups) {
    const int slot = e.table.objects.create(e);
    cObject &object = *e.table.objects.at(slot);
    for (MeshGroup &group : groups) addGroup(object, std::move(group));
    object.active = true;
    return slot;
}

// `count` idle passes of the frame loop on a fixed step: the engine's `now` advances by
// stepMs, then the update runs, as the frame loop runs it on the fixed-step clock.
inline void runPasses(Engine &e, int count, void (*update)(Engine &), int stepMs = 10) {
    for (int i = 0; i < count; ++i) {
        e.now += stepMs;
        update(e);
    }
}

inline float height(const Engine &e, int object, int vertex, int group = 0) {
    return e.table.objects.at(object)->groups[group].positions[vertex].y;
}

}  // namespace tessary::testing
