// make_animation_data: the meshes and images of the animation example (examples/animation):
// a floor, a mirror pane in its frame, a chrome ball with the starting faces of its cube map,
// a torus, a scrolling belt and a sign with the four pictures it cycles through. Meshes are
// OBJ files (one texture coordinate per vertex, triangles counter-clockwise seen from the
// front); images are PNG files written through libpng.
// usage: make_animation_data OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "resources/png_writer.h"

namespace {

constexpr double pi = 3.14159265358979;

// A point of a surface with its texture coordinate.
struct SurfacePoint {
    double x, y, z, s, t;
};
using Surface = std::function<SurfacePoint(double u, double v)>;

// Samples the surface on a (columns + 1) x (rows + 1) lattice of (u, v) in 0..1 and writes it
// as an OBJ mesh, two triangles a cell; the front is the side from which u runs to the right
// and v upwards.
bool writeMesh(const std::string &path, int columns, int rows, const Surface &surface) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::string coordinates;
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            const SurfacePoint p = surface(double(column) / columns, double(row) / rows);
            std::fprintf(file, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
            char line[64];
            std::snprintf(line, sizeof line, "vt %.4f %.4f\n", p.s, p.t);
            coordinates += line;
        }
    }
    std::fputs(coordinates.c_str(), file);
    const int stride = columns + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int lowerLeft = row * stride + column + 1, lowerRight = lowerLeft + 1;
            const int upperLeft = lowerLeft + stride, upperRight = upperLeft + 1;
            std::fprintf(file, "f %d/%d %d/%d %d/%d\n", lowerLeft, lowerLeft, lowerRight, lowerRight, upperRight,
                         upperRight);
            std::fprintf(file, "f %d/%d %d/%d %d/%d\n", lowerLeft, lowerLeft, upperRight, upperRight, upperLeft,
                         upperLeft);
        }
    }
    return std::fclose(file) == 0;
}

// An upright rectangle facing +z, 2 halfWidth x 2 halfHeight, at depth z; texture coordinates
// 0..1, mirrored left to right when `mirrored`.
Surface panel(double halfWidth, double halfHeight, double z, bool mirrored = false) {
    return [=](double u, double v) {
        return SurfacePoint{(2 * u - 1) * halfWidth, (2 * v - 1) * halfHeight, z, mirrored ? 1 - u : u, v};
    };
}

// A rectangle lying at height y, facing up, the texture repeated `repeats` times along x.
Surface ground(double halfWidth, double halfDepth, double y, double repeats) {
    return [=](double u, double v) {
        return SurfacePoint{(2 * u - 1) * halfWidth, y, (1 - 2 * v) * halfDepth, repeats * u, v * repeats * halfDepth / halfWidth};
    };
}

Surface sphere(double radius) {
    return [=](double u, double v) {
        const double around = 2 * pi * u, up = pi * (v - 0.5);
        return SurfacePoint{radius * std::cos(up) * std::cos(around), radius * std::sin(up),
                            -radius * std::cos(up) * std::sin(around), 2 * u, v};
    };
}

Surface torus(double major, double minor) {
    return [=](double u, double v) {
        const double around = 2 * pi * u, tube = 2 * pi * v, ring = major + minor * std::cos(tube);
        return SurfacePoint{ring * std::cos(around), minor * std::sin(tube), -ring * std::sin(around), 3 * u, v};
    };
}

// Red, green and blue in 0..1 at (x, y) in 0..1, y upwards.
using Paint = std::function<void(double x, double y, double rgb[3])>;

bool writeImage(const std::string &path, int side, const Paint &paint) {
    tessary::Image image;
    image.width = image.height = side;
    image.channels = 3;
    image.pixels.resize(static_cast<size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double rgb[3];
            paint((x + 0.5) / side, (y + 0.5) / side, rgb);
            for (int c = 0; c < 3; ++c)
                image.pixels[(static_cast<size_t>(y) * side + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(255 * std::fmin(std::fmax(rgb[c], 0.0), 1.0)));
        }
    }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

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
    bool ok = writeMesh(folder + "floor.obj", 16, 16, ground(220, 220, 0, 6)) &&
              writeMesh(folder + "pane.obj", 1, 1, panel(55, 55, 0, true)) &&
              writeMesh(folder + "frame.obj", 1, 1, panel(62, 62, -1)) &&
              writeMesh(folder + "chrome.obj", 40, 20, sphere(26)) &&
              writeMesh(folder + "torus.obj", 48, 24, torus(24, 8)) &&
              writeMesh(folder + "belt.obj", 1, 1, ground(150, 18, 0.5, 5)) &&
              writeMesh(folder + "sign.obj", 1, 1, panel(24, 24, 0));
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
