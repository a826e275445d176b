// What a bake will cost, estimated before it starts, and the budget it must keep to: a bake
// runs on the main thread and holds the frame loop until it ends, so a bake that would take
// hours or more memory than a machine has is refused instead of started.
// Any thread; never calls GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessary {

// Sample views a bake may take, counted in views of budgetViewSize x budgetViewSize pixels
// (a larger view counts for as many as its pixels fill): some minutes to a quarter of an hour
// on a software renderer.
constexpr int32_t budgetViewSize = 64;
constexpr double viewBudget = 1e6;
// Memory a bake may hold at its peak, in bytes.
constexpr uint64_t memoryBudget = uint64_t{2} << 30;
// Sample colours gathered before the face sets waiting for them are painted, in bytes.
constexpr uint64_t paintAfterBytes = uint64_t{16} << 20;

// A face set that a bake numbers: its triangles and their subdivision depth (1..8).
struct BakeFaceSet {
    int32_t triangles;
    int32_t depth;
};

struct BakeSizes {
    int32_t lightMapSize;   // pixels on a side
    int32_t viewSize;       // pixels on a side
    int32_t windowWidth;    // the back buffer that sample views are read back from
    int32_t windowHeight;
    uint64_t heldBytes;     // what the baker holds already: the files of its last bake
};

struct BakeCost {
    int64_t views;   // sample views
    double work;     // those views in views of budgetViewSize pixels
    uint64_t bytes;  // memory at the peak
};

// The views of every face set, and the peak of: the files of the last bake, each new light
// map (a texture of 4 bytes a texel and a third more for its mipmaps, and its PNG file, counted at
// the size of its pixels), the one light map being painted (3 bytes and a coverage byte a
// texel), the sample colours waiting to be painted and one read-back of the window.
BakeCost estimateBake(const std::vector<BakeFaceSet> &faceSets, const BakeSizes &sizes);

// Empty when the cost keeps to the budget; else the message that refuses the bake, with the
// estimates and the limits.
std::string bakeRefusal(const BakeCost &cost);

}  // namespace tessary
