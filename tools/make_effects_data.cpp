// Makes the meshes and textures of the screen-effects example: a floor, a ring (torus) and a
// small ball as OBJ files; the floor tiles, the ring's dark base texture and its neon light
// map, and the sun's flare texture as PNG files.
// usage: make_effects_data OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "images.h"
#include "shapes.h"

using namespace shapes;
using images::writeImage;

namespace {

// Dark slate tiles with faint joints.
void tiles(double x, double y, double *rgb) {
    const double u = std::fmod(x * 4, 1), v = std::fmod(y * 4, 1);
    const bool joint = u < 0.04 || v < 0.04;
    rgb[0] = joint ? 0.05 : 0.16;
    rgb[1] = joint ? 0.05 : 0.17;
    rgb[2] = joint ? 0.07 : 0.22;
}

// The ring's own surface: almost black metal.
void ringBase(double, double y, double *rgb) {
    const double sheen = 0.06 + 0.04 * std::sin(2 * pi * y);
    rgb[0] = rgb[1] = sheen;
    rgb[2] = sheen * 1.3;
}

// The ring's light map: two neon bands along the tube (v), cyan and magenta, on black.
void ringNeon(double x, double y, double *rgb) {
    auto band = [](double at, double centre) { return std::exp(-std::pow((at - centre) / 0.05, 2)); };
    const double cyan = band(y, 0.25), magenta = band(y, 0.75);
    const double flicker = 0.85 + 0.15 * std::sin(2 * pi * 8 * x);
    rgb[0] = flicker * magenta;
    rgb[1] = flicker * 0.9 * cyan;
    rgb[2] = flicker * (cyan + magenta);
}

// The sun: a white-hot core fading through yellow to black at the square's edge.
void sun(double x, double y, double *rgb) {
    const double r = std::min(1.0, 2 * std::hypot(x - 0.5, y - 0.5));
    const double core = std::pow(1 - r, 6), halo = std::pow(1 - r, 2);
    rgb[0] = core + 0.9 * halo;
    rgb[1] = core + 0.7 * halo;
    rgb[2] = core + 0.35 * halo;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_effects_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = writeObj(folder + "floor.obj", floorPlane(600, 12)) &&
                    writeObj(folder + "torus.obj", torus(34, 7, 64, 24)) &&
                    writeObj(folder + "ball.obj", sphere(5, 24, 12)) && writeImage(folder + "tiles.png", 256, tiles) &&
                    writeImage(folder + "ringbase.png", 64, ringBase) &&
                    writeImage(folder + "ringneon.png", 256, ringNeon) && writeImage(folder + "sun.png", 128, sun);
    if (!ok) std::fprintf(stderr, "make_effects_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
