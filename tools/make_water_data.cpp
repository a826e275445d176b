// Makes the meshes and textures of the water example: the lake and pool grids (vertices row
// by row, heights in y, the triangles the surfaces expect), a crate, their textures, and the
// six faces of a sky with clouds and a sun that join without seams.
// usage: make_water_data OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "images.h"
#include "shapes.h"

using namespace images;
using namespace shapes;

namespace {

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
    const bool ok = writeObj(folder + "lake.obj", surfaceGrid(48, 10, 6)) && writeObj(folder + "pool.obj", surfaceGrid(32, 4, 2)) &&
                    writeObj(folder + "crate.obj", box(22, 22, 22)) && writeImage(folder + "lakewater.png", 128, lake) &&
                    writeImage(folder + "pooltiles.png", 128, pool) && writeImage(folder + "planks.png", 128, crateFace) &&
                    writeSkyFaces(folder, "sky", 256, sky);
    if (!ok) std::fprintf(stderr, "make_water_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
