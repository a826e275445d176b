// The estimate of a bake's cost and the budget. Any thread.
#include "bake/bake_cost.h"

#include <algorithm>
#include <cstdio>

#include "bake/light_map_layout.h"

namespace tessary {

namespace {

// Turns a bake's face sets and sizes into views, work and peak bytes, with no state kept between
// calls, and compares those figures with the fixed budgets to give either an empty string or a
// refusal message.
constexpr uint64_t mebibyte = uint64_t{1} << 20;

}  // namespace

BakeCost estimateBake(const std::vector<BakeFaceSet> &faceSets, const BakeSizes &sizes) {
    BakeCost cost{0, 0, sizes.heldBytes};
    int64_t largest = 0;  // views of the largest face set
    for (const BakeFaceSet &set : faceSets) {
        const int64_t views = int64_t{std::max(set.triangles, 0)} * viewsPerTriangle(set.depth);
        cost.views += views;
        largest = std::max(largest, views);
    }
    const double viewPixels = double(sizes.viewSize) * sizes.viewSize;
    // A view of 128 pixels a side counts as 4 budget views; one of 32 still counts as 1, because
    // the ratio is held at 1 or more.
    cost.work = double(cost.views) * std::max(viewPixels / (budgetViewSize * budgetViewSize), 1.0);

    const uint64_t texels = uint64_t(sizes.lightMapSize) * uint64_t(sizes.lightMapSize);
    const uint64_t texture = texels * 4 * 4 / 3;
    cost.bytes += faceSets.size() * (texture + texels * 3);
    cost.bytes += texels * 4;
    // Painting waits until the face set that crosses the threshold is wholly sampled, so the
    // waiting colours can pass it by up to one largest face set.
    cost.bytes += std::min<uint64_t>(uint64_t(cost.views) * 3, paintAfterBytes + uint64_t(largest) * 3);
    cost.bytes += uint64_t(std::max(sizes.windowWidth, 0)) * uint64_t(std::max(sizes.windowHeight, 0)) * 3;
    return cost;
}

std::string bakeRefusal(const BakeCost &cost) {
    if (cost.work <= viewBudget && cost.bytes <= memoryBudget) return {};
    char text[320];
    // The estimate is rounded up to whole MiB, so a cost one byte over 2048 MiB reads as 2049 and
    // not as the limit itself.
    std::snprintf(text, sizeof text,
                  "light-map bake refused: it would take about %.0f sample views of %d x %d pixels (at most %.0f) and "
                  "%llu MiB of memory (at most %llu MiB); lower polydiv, lmsize or scrsize",
                  cost.work, budgetViewSize, budgetViewSize, viewBudget,
                  static_cast<unsigned long long>((cost.bytes + mebibyte - 1) / mebibyte),
                  static_cast<unsigned long long>(memoryBudget / mebibyte));
    return text;
}

}  // namespace tessary
