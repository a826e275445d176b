// make_animation_data: the meshes and images of the animation example (examples/animation):
// a floor, a mirror pane in its frame, a chrome ball with the starting faces of its cube map,
// a torus, a scrolling belt and a sign with the four pictures it cycles through, as OBJ meshes
// and PNG images.
// usage: make_animation_data OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "images.h"
#include "shapes.h"

using namespace shapes;
using images::writeImage;

namespace {

// An upright rectangle facing +z, 2 halfWidth x 2 halfHeight, at depth z; texture coordinates
// 0..1, mirrored left to right when `mirrored`.
Mesh panel(double halfWidth, double halfHeight, double z, bool mirrored = false) {
    return grid(1, 1, [=](double u, double v) {
        return Vertex{(2 * u - 1) * halfWidth, (2 * v - 1) * halfHeight, z, mirrored ? 1 - u : u, v};
    });
}

// A rectangle lying at height y, facing up, the texture repeated `repeats` times along x.
Mesh ground(double halfWidth, double halfDepth, double y, double repeats, int cells = 1) {
    return grid(cells, cells, [=](double u, double v) {
        return Vertex{(2 * u - 1) * halfWidth, y, (1 - 2 * v) * halfDepth, repeats * u,
                      v * repeats * halfDepth / halfWidth};
    });
}

// Red, green and blue in 0..1 at (x, y) in 0..1, y upwards.
using Paint = std::function<void(double x, double y, double rgb[3])>;

Paint solid(double r, double g, double b) {
    return [=](double, double, double rgb[3]) {
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    };
}

void checker(double x, double y, double rgb[3]) {
    const bool dark = (int(x * 8) + int(y * 8)) % 2 != 0;
    rgb[0] = dark ? 0.22 : 0.8;
    rgb[1] = dark ? 0.24 : 0.78;
    rgb[2] = dark ? 0.3 : 0.72;
}

void waves(double x, double y, double rgb[3]) {
    const double wave = 0.5 + 0.5 * std::sin(2 * pi * (5 * x + 3 * y));
    rgb[0] = 0.2 + 0.3 * wave;
    rgb[1] = 0.5 + 0.4 * wave;
    rgb[2] = 0.9;
}

// Yellow chevrons on dark blue, pointing along +x.
void chevrons(double x, double y, double rgb[3]) {
    const double phase = std::fmod(2 * x + 1 - std::fabs(y - 0.5), 1.0);
    const bool lit = phase < 0.35;
    rgb[0] = lit ? 1.0 : 0.08;
    rgb[1] = lit ? 0.8 : 0.1;
    rgb[2] = lit ? 0.1 : 0.25;
}

// Picture `lit` of the sign: a ring of four dots on dark grey, dot `lit` bright.
Paint spinner(int lit) {
    return [=](double x, double y, double rgb[3]) {
        rgb[0] = rgb[1] = rgb[2] = 0.12;
        for (int k = 0; k < 4; ++k) {
            const double angle = pi / 2 - k * pi / 2;
            const double dx = x - (0.5 + 0.28 * std::cos(angle)), dy = y - (0.5 + 0.28 * std::sin(angle));
            if (dx * dx + dy * dy > 0.012) continue;
            const bool on = k == lit;
            rgb[0] = on ? 1.0 : 0.3;
            rgb[1] = on ? 0.35 : 0.3;
            rgb[2] = on ? 0.2 : 0.32;
        }
    };
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_animation_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    bool ok = writeObj(folder + "floor.obj", ground(220, 220, 0, 6, 16)) &&
              writeObj(folder + "pane.obj", panel(55, 55, 0, true)) && writeObj(folder + "frame.obj", panel(62, 62, -1)) &&
              writeObj(folder + "chrome.obj", sphere(26, 40, 20)) && writeObj(folder + "torus.obj", torus(24, 8, 48, 24)) &&
              writeObj(folder + "belt.obj", ground(150, 18, 0.5, 5)) && writeObj(folder + "sign.obj", panel(24, 24, 0));
    ok = ok && writeImage(folder + "checker.png", 256, checker) && writeImage(folder + "waves.png", 256, waves) &&
         writeImage(folder + "chevrons.png", 128, chevrons) &&
         writeImage(folder + "reflection.png", 256, solid(0.5, 0.5, 0.5));
    for (int k = 0; k < 4; ++k)
        ok = ok && writeImage(folder + "spin" + std::to_string(k + 1) + ".png", 128, spinner(k));
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        ok = ok && writeImage(folder + "chrome_CUBEMAP" + face + ".png", 256, solid(0.5, 0.5, 0.5));
    if (!ok) std::fprintf(stderr, "make_animation_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
