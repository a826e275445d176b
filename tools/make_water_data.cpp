// Makes the meshes and textures of the water example: the lake and pool grids (vertices row
// by row, heights in y, the triangles the surfaces expect), a crate, their textures, and the
// six faces of a sky with clouds and a sun that join without seams.
// usage: make_water_data OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/image.h"
#include "resources/png_writer.h"
#include "shapes.h"

using namespace shapes;

namespace {

// An n x n grid in the y = 0 plane, vertex x + y n at (x, -y) times the spacing about the
// centre; triangles k, k + 1, k + n + 1 and k, k + n + 1, k + n as "sortfaces" lays them out.
Mesh surfaceGrid(int n, double spacing, double repeats) {
    Mesh mesh;
    const double half = (n - 1) * spacing / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            mesh.vertices.push_back({x * spacing - half, 0, half - y * spacing, repeats * x / (n - 1), repeats * y / (n - 1)});
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            const int k = x + y * n;
            mesh.triangles.insert(mesh.triangles.end(), {k, k + 1, k + n + 1, k, k + n + 1, k + n});
        }
    return mesh;
}

// A cube of the given half size, four vertices of its own per face.
Mesh crate(double h) {
    // Each face: its outward axis and two axes along it, chosen so the corners run counter-clockwise.
    const double faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    Mesh mesh;
    for (const auto &f : faces) {
        const int first = static_cast<int>(mesh.vertices.size());
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto &c : corners) {
            double p[3];
            for (int i = 0; i < 3; ++i) p[i] = h * (f[0][i] + c[0] * f[1][i] + c[1] * f[2][i]);
            mesh.vertices.push_back({p[0], p[1], p[2], (c[0] + 1) / 2, (c[1] + 1) / 2});
        }
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A size x size RGB PNG; paint(s, t) gives the colour at texture coordinates (s, t), t = 0 at
// the bottom row as the engine maps it.
template <typename Paint>
bool writePng(const std::string &path, int size, Paint paint) {
    tessary::Image image;
    image.width = image.height = size;
    image.channels = 3;
    for (int row = 0; row < size; ++row)  // bottom row first
        for (int column = 0; column < size; ++column) {
            const Colour c = paint((column + 0.5) / size, (row + 0.5) / size);
            for (double v : {c.r, c.g, c.b}) image.pixels.push_back(uint8_t(std::lround(255 * std::clamp(v, 0.0, 1.0))));
        }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

// Smooth value noise on the plane, and five octaves of it, in 0 .. 1.
double lattice(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double noise(double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double u = smoothstep(0, 1, x - fx), v = smoothstep(0, 1, y - fy);
    const double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * u;
    const double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * u;
    return a + (b - a) * v;
}

double fractal(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave, amplitude *= 0.5, x *= 2.03, y *= 2.03) sum += amplitude * noise(x, y);
    return sum / (1 - std::pow(0.5, 5));
}

// The sky seen along the unit direction (x, y, z): blue above the horizon, clouds on a layer
// overhead, a sun ahead and to the right.
Colour sky(double x, double y, double z) {
    const Colour horizon{0.80, 0.87, 0.95}, zenith{0.16, 0.36, 0.76}, below{0.30, 0.40, 0.50};
    Colour c = y >= 0 ? mix(horizon, zenith, std::sqrt(y)) : mix(horizon, below, std::min(1.0, -4 * y));
    if (y > 0.01) {
        const double cloud = fractal(0.9 * x / y + 7.3, 0.9 * z / y + 3.1);
        const double cover = smoothstep(0.48, 0.72, cloud) * smoothstep(0.02, 0.25, y);
        c = mix(c, mix(Colour{0.78, 0.80, 0.85}, Colour{1, 1, 1}, cloud), 0.9 * cover);
    }
    const double sx = 0.55, sy = 0.30, sz = -0.78, length = std::sqrt(sx * sx + sy * sy + sz * sz);
    const double toward = std::max(0.0, (x * sx + y * sy + z * sz) / length);
    const double glow = 1.6 * std::pow(toward, 600) + 0.35 * std::pow(toward, 16);
    return {c.r + glow, c.g + 0.92 * glow, c.b + 0.75 * glow};
}

// Sky face k (top, bottom, left, right, back, front): the cube's corners as the sky box draws
// them, texture corners (0, 1), (1, 1), (1, 0), (0, 0) in that order.
bool writeSkyFace(const std::string &folder, int k, int size) {
    static const char *names[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};
    static const double corners[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},
        {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const auto &c = corners[k];
    return writePng(folder + "sky" + names[k] + ".png", size, [&](double s, double t) {
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = c[3][i] + s * (c[2][i] - c[3][i]) + t * (c[0][i] - c[3][i]);
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return sky(d[0] / length, d[1] / length, d[2] / length);
    });
}

// Deep green-blue water with a light pattern that tiles.
Colour lake(double s, double t) {
    const double a = 2 * pi * s, b = 2 * pi * t;
    const double light = std::sin(3 * a + 2 * b) + std::sin(-2 * a + 5 * b) + 0.5 * std::sin(7 * a - 3 * b);
    return mix(Colour{0.08, 0.28, 0.38}, Colour{0.20, 0.48, 0.55}, 0.5 + 0.08 * light);
}

// Pale blue tiles with dark joints.
Colour pool(double s, double t) {
    const double u = s * 8 - std::floor(s * 8), v = t * 8 - std::floor(t * 8);
    const bool joint = u < 0.06 || v < 0.06;
    return joint ? Colour{0.15, 0.35, 0.45} : Colour{0.45, 0.80, 0.88};
}

// Planks of wood in a dark frame with a brace across.
Colour crateFace(double s, double t) {
    const bool frame = s < 0.1 || s > 0.9 || t < 0.1 || t > 0.9 || std::fabs(s - t) < 0.07;
    const double grain = 0.5 + 0.5 * std::sin(2 * pi * (t * 30 + 2 * std::sin(2 * pi * s)));
    const bool joint = std::fmod(t * 5, 1.0) < 0.04;
    if (frame) return {0.42, 0.25, 0.10};
    if (joint) return {0.30, 0.18, 0.08};
    return mix(Colour{0.72, 0.50, 0.25}, Colour{0.82, 0.62, 0.33}, grain);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_water_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = writeObj(folder + "lake.obj", surfaceGrid(48, 10, 6)) && writeObj(folder + "pool.obj", surfaceGrid(32, 4, 2)) &&
              writeObj(folder + "crate.obj", crate(22)) && writePng(folder + "lakewater.png", 128, lake) &&
              writePng(folder + "pooltiles.png", 128, pool) && writePng(folder + "planks.png", 128, crateFace);
    for (int k = 0; k < 6 && ok; ++k) ok = writeSkyFace(folder, k, 256);
    if (!ok) std::fprintf(stderr, "make_water_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
