// Bicubic resampling of 8-bit images (Mitchell-Netravali, B = C = 1/3), in two separable
// passes through a table of weights per output pixel. Any thread; no GL.
// The passes, their order and their rounding to bytes between them are those of the
// rescale images were always loaded with, so textures keep their pixels exactly.
#include <algorithm>
#include <cmath>
#include <vector>

#include "resources/image.h"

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

// For each output position along one axis: the first source position it reads and the
// weights of the source positions from there on.
struct WeightTable {
    std::vector<int> first;           // per output position
    std::vector<int> count;           // weights per output position
    std::vector<double> weights;      // window weights per output position, normalised
    int window = 0;                   // weights kept per output position
};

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

// One pass along x: width changes, height stays.
void filterRows(const Image &source, int width, Image &target) {
    const int channels = source.channels;
    target = Image{std::vector<uint8_t>(size_t(width) * source.height * channels), width, source.height, channels};
    const WeightTable table = makeWeights(width, source.width);
    double sums[4];
    uint8_t *out = target.pixels.data();
    for (int y = 0; y < source.height; ++y) {
        const uint8_t *row = source.pixels.data() + size_t(y) * source.width * channels;
        for (int x = 0; x < width; ++x, out += channels) {
            const double *weights = &table.weights[size_t(x) * table.window];
            const uint8_t *pixel = row + table.first[x] * channels;
            std::fill(sums, sums + channels, 0.0);
            for (int i = 0; i < table.count[x]; ++i, pixel += channels)
                for (int c = 0; c < channels; ++c) sums[c] += weights[i] * pixel[c];
            for (int c = 0; c < channels; ++c) out[c] = toByte(sums[c]);
        }
    }
}

// One pass along y: height changes, width stays. Whole rows are weighed at a time, so that
// the source is read in its own order.
void filterColumns(const Image &source, int height, Image &target) {
    const size_t rowBytes = size_t(source.width) * source.channels;
    target = Image{std::vector<uint8_t>(rowBytes * height), source.width, height, source.channels};
    const WeightTable table = makeWeights(height, source.height);
    std::vector<double> sums(rowBytes);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const double *weights = &table.weights[size_t(y) * table.window];
        for (int i = 0; i < table.count[y]; ++i) {
            const uint8_t *row = source.pixels.data() + (table.first[y] + i) * rowBytes;
            for (size_t k = 0; k < rowBytes; ++k) sums[k] += weights[i] * row[k];
        }
        uint8_t *out = target.pixels.data() + y * rowBytes;
        for (size_t k = 0; k < rowBytes; ++k) out[k] = toByte(sums[k]);
    }
}

}  // namespace

void rescaleImage(const Image &source, int width, int height, Image &target) {
    Image between;
    // Narrowing first leaves the second pass fewer pixels.
    if (width <= source.width) {
        filterRows(source, width, between);
        filterColumns(between, height, target);
    } else {
        filterColumns(source, height, between);
        filterRows(between, width, target);
    }
}

}  // namespace tessary
