// Bicubic resampling of 8-bit images (Mitchell-Netravali, B = C = 1/3), in two separable
// passes through a table of weights per output pixel, fed one source row at a time. Any
// thread; no GL.
// The passes, their order and their rounding to bytes between them are those of the
// rescale images were always loaded with, so textures keep their pixels exactly.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "resources/image_rescale.h"

namespace tessary {

namespace {

constexpr double filterRadius = 2.0;

// Mitchell-Netravali with B = C = 1/3, as cubic pieces in |x| < 1 and 1 <= |x| < 2.
double mitchell(double x) {
    constexpr double b = 1.0 / 3, c = 1.0 / 3;
    constexpr double p0 = (6 - 2 * b) / 6, p2 = (-18 + 12 * b + 6 * c) / 6, p3 = (12 - 9 * b - 6 * c) / 6;
    constexpr double q0 = (8 * b + 24 * c) / 6, q1 = (-12 * b - 48 * c) / 6, q2 = (6 * b + 30 * c) / 6,
                     q3 = (-b - 6 * c) / 6;
    x = std::fabs(x);
    if (x < 1) return p0 + x * x * (p2 + x * p3);
    if (x < 2) return q0 + x * (q1 + x * (q2 + x * q3));
    return 0;
}

WeightTable makeWeights(int target, int source) {
    const double scale = double(target) / source;
    // Shrinking widens the filter to cover every source pixel under an output pixel.
    const double radius = scale < 1 ? filterRadius / scale : filterRadius;
    const double squeeze = scale < 1 ? scale : 1.0;
    WeightTable table;
    table.window = 2 * static_cast<int>(std::ceil(radius)) + 1;
    table.first.resize(target);
    table.count.resize(target);
    table.weights.assign(static_cast<size_t>(target) * table.window, 0.0);
    for (int u = 0; u < target; ++u) {
        const double centre = u / scale + 0.5 / scale;
        const int left = std::max(0, static_cast<int>(centre - radius + 0.5));
        const int right = std::min(static_cast<int>(centre + radius + 0.5), source);
        double *weights = &table.weights[static_cast<size_t>(u) * table.window];
        double total = 0;
        for (int i = left; i < right; ++i) {
            weights[i - left] = squeeze * mitchell(squeeze * (i + 0.5 - centre));
            total += weights[i - left];
        }
        if (total > 0 && total != 1)
            for (int i = left; i < right; ++i) weights[i - left] /= total;
        int count = right - left;
        while (count > 0 && weights[count - 1] == 0) --count;
        table.first[u] = left;
        table.count[u] = count;
    }
    return table;
}

uint8_t toByte(double value) { return static_cast<uint8_t>(std::clamp(static_cast<int>(value + 0.5), 0, 255)); }

// One row along x: the source pixels become table.first.size() output pixels.
// FixedChannels 0: use channels. The sums of a pixel stay in registers when the channel
// count is fixed.
template <int FixedChannels>
void filterPixels(const uint8_t *row, int channels, const WeightTable &table, uint8_t *out) {
    const int stride = FixedChannels ? FixedChannels : channels;
    const int width = static_cast<int>(table.first.size());
    for (int x = 0; x < width; ++x, out += stride) {
        const double *weights = &table.weights[size_t(x) * table.window];
        const uint8_t *pixel = row + table.first[x] * stride;
        std::array<double, 4> sums{};
        for (int i = 0; i < table.count[x]; ++i, pixel += stride) {
            const double weight = weights[i];
#pragma GCC unroll 4
            for (int c = 0; c < stride; ++c) sums[c] += weight * pixel[c];
        }
        for (int c = 0; c < stride; ++c) out[c] = toByte(sums[c]);
    }
}

void filterRow(const uint8_t *row, int channels, const WeightTable &table, uint8_t *out) {
    // The common cases run with the channel count known to the compiler.
    switch (channels) {
    case 1: filterPixels<1>(row, channels, table, out); break;
    case 3: filterPixels<3>(row, channels, table, out); break;
    case 4: filterPixels<4>(row, channels, table, out); break;
    default: filterPixels<0>(row, channels, table, out); break;
    }
}

// Output row y along y, from the kept rows it reads: whole rows are weighed at a time, so
// that they are read in their own order; widened last when the width grows.
void makeOutputRow(RowRescale &r, int y) {
    std::fill(r.sums.begin(), r.sums.end(), 0.0);
    const double *weights = &r.down.weights[size_t(y) * r.down.window];
    for (int i = 0; i < r.down.count[y]; ++i) {
        const uint8_t *row = &r.kept[size_t((r.down.first[y] + i) % r.down.window) * r.keptBytes];
        for (size_t k = 0; k < r.keptBytes; ++k) r.sums[k] += weights[i] * row[k];
    }
    const size_t targetBytes = size_t(r.target->width) * r.channels;
    uint8_t *out = r.target->pixels.data() + size_t(y) * targetBytes;
    uint8_t *narrow = r.acrossFirst ? out : r.column.data();
    for (size_t k = 0; k < r.keptBytes; ++k) narrow[k] = toByte(r.sums[k]);
    if (!r.acrossFirst) filterRow(narrow, r.channels, r.across, out);
}

}  // namespace

void beginRowRescale(RowRescale &r, int sourceWidth, int sourceHeight, int channels, int width, int height,
                     Image &target) {
    target = Image{std::vector<uint8_t>(size_t(width) * height * channels), width, height, channels};
    r.target = &target;
    r.channels = channels;
    // Narrowing first leaves the second pass fewer pixels.
    r.acrossFirst = width <= sourceWidth;
    r.across = makeWeights(width, sourceWidth);
    r.down = makeWeights(height, sourceHeight);
    r.keptBytes = size_t(r.acrossFirst ? width : sourceWidth) * channels;
    r.kept.assign(r.keptBytes * r.down.window, 0);
    r.sums.assign(r.keptBytes, 0.0);
    r.column.assign(r.acrossFirst ? 0 : r.keptBytes, 0);
    r.nextSource = sourceHeight - 1;
    r.nextOutput = height - 1;
}

void rescaleRow(RowRescale &r, const uint8_t *row) {
    const int b = r.nextSource--;
    uint8_t *slot = &r.kept[size_t(b % r.down.window) * r.keptBytes];
    if (r.acrossFirst) filterRow(row, r.channels, r.across, slot);
    else std::copy_n(row, r.keptBytes, slot);
    // Output rows are made from the top down, each as soon as the lowest row it reads has
    // come; the rows it reads are then the last ones kept.
    while (r.nextOutput >= 0 && r.down.first[r.nextOutput] >= b) makeOutputRow(r, r.nextOutput--);
}

void rescaleImage(const Image &source, int width, int height, Image &target) {
    RowRescale rescale;
    beginRowRescale(rescale, source.width, source.height, source.channels, width, height, target);
    const size_t rowBytes = size_t(source.width) * source.channels;
    for (int y = source.height - 1; y >= 0; --y) rescaleRow(rescale, source.pixels.data() + y * rowBytes);
}

}  // namespace tessary
