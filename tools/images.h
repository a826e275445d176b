// Images for the generators of example data: RGB and RGBA images painted by a colour
// function, written as PNG files through the engine's libpng writer; the value noise, the
// soft spot that particles and flares wear, and the six faces of a sky box.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "resources/image.h"
#include "resources/png_writer.h"

namespace images {

struct Colour {
    double r, g, b;
};

inline Colour mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

inline double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A size x size image of `channels` (3 or 4) bytes per pixel from a function paint(x, y,
// value) of the pixel centres, x and y in 0..1 with y upwards (the bottom row first, as the
// engine maps t = 0), written at best compression. An RGB paint may also return a Colour.
template <typename Paint>
bool writeImage(const std::string &path, int size, Paint paint, int channels = 3) {
    tessary::Image image{{}, size, size, channels};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double value[4] = {0, 0, 0, 1};
            if constexpr (std::is_invocable_r_v<Colour, Paint, double, double>) {
                const Colour c = paint((x + 0.5) / size, (y + 0.5) / size);
                value[0] = c.r, value[1] = c.g, value[2] = c.b;
            } else {
                paint((x + 0.5) / size, (y + 0.5) / size, value);
            }
            for (int c = 0; c < channels; ++c)
                image.pixels.push_back(static_cast<uint8_t>(std::lround(255 * std::clamp(value[c], 0.0, 1.0))));
        }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

// White, with an alpha that falls softly from the centre to the rim: the colour of a particle
// or a flare tints it. An RGBA paint.
inline void softSpot(double x, double y, double *rgba) {
    const double r = std::min(1.0, 2 * std::hypot(x - 0.5, y - 0.5));
    rgba[0] = rgba[1] = rgba[2] = 1;
    rgba[3] = std::pow(1 - r, 2);
}

// Smooth value noise on the plane, and five octaves of it, in 0 .. 1.
inline double lattice(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// With a period (a whole number of lattice cells) the noise repeats, for textures that tile.
inline double noise(double x, double y, int period = 0) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    auto at = [period](int i, int j) {
        if (period > 0) i = (i % period + period) % period, j = (j % period + period) % period;
        return lattice(i, j);
    };
    const double u = smoothstep(0, 1, x - fx), v = smoothstep(0, 1, y - fy);
    const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * u;
    const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * u;
    return a + (b - a) * v;
}

inline double fractal(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave, amplitude *= 0.5, x *= 2.03, y *= 2.03) sum += amplitude * noise(x, y);
    return sum / (1 - std::pow(0.5, 5));
}

// Four octaves of noise over x, y in 0..1 that tile: the first octave has `cells` lattice
// cells across.
inline double tiledFractal(double x, double y, int cells) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave, amplitude *= 0.5, cells *= 2) sum += amplitude * noise(x * cells, y * cells, cells);
    return sum / (1 - std::pow(0.5, 4));
}

// The six faces NAME_top ... NAME_front of a sky box, each size x size, from the colour
// sky(x, y, z) seen along the unit direction (x, y, z) in world coordinates (y up, the
// script's z negated). The faces join without seams: each pixel looks along the direction of
// its place on the cube as the sky box draws it, texture corners (0, 1), (1, 1), (1, 0),
// (0, 0) at the face's four corners in order.
template <typename Sky>
bool writeSkyFaces(const std::string &folder, const std::string &name, int size, Sky sky) {
    static const char *names[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};
    static const double corners[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
    };
    for (int k = 0; k < 6; ++k) {
        const auto &c = corners[k];
        const bool ok = writeImage(folder + name + names[k] + ".png", size, [&](double s, double t) {
            double d[3];
            for (int i = 0; i < 3; ++i) d[i] = c[3][i] + s * (c[2][i] - c[3][i]) + t * (c[0][i] - c[3][i]);
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            return sky(d[0] / length, d[1] / length, d[2] / length);
        });
        if (!ok) return false;
    }
    return true;
}

}  // namespace images
