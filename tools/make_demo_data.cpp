// Makes the meshes and textures of the bundled demo scene: OBJ files (positions, one
// texture coordinate per vertex, counter-clockwise triangles) and PNG textures.
// usage: make_demo_data OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <string>

#include "shapes.h"

using namespace shapes;

#include "png_file.h"

namespace {

// A size x size RGB image from a colour function of (x, y) in 0..1.
template <typename Paint>
bool writePng(const std::string &path, int size, Paint paint) {
    tessary::Image image{std::vector<uint8_t>(size_t(size) * size * 3), size, size, 3};
    uint8_t *pixel = image.pixels.data();
    // y from the bottom row, as the image holds its rows.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, pixel += 3) {
            double rgb[3];
            paint(double(x) / size, double(y) / size, rgb);
            for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(std::lround(255 * rgb[c]));
        }
    }
    return tools::savePng(path, image);
}

void checker(double x, double y, double *rgb) {
    const bool dark = (int(x * 8) + int(y * 8)) % 2;
    rgb[0] = dark ? 0.25 : 0.85;
    rgb[1] = dark ? 0.3 : 0.85;
    rgb[2] = dark ? 0.35 : 0.8;
}

void stripes(double x, double y, double *rgb) {
    const double wave = 0.5 + 0.5 * std::sin(2 * pi * (6 * x + 2 * y));
    rgb[0] = 0.9;
    rgb[1] = 0.45 + 0.4 * wave;
    rgb[2] = 0.1 + 0.2 * wave;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = writeObj(folder + "torus.obj", torus(30, 10, 48, 24)) &&
                    writeObj(folder + "ball.obj", sphere(18, 32, 16)) &&
                    writeObj(folder + "floor.obj", floorPlane(200, 16)) &&
                    writePng(folder + "checker.png", 256, checker) && writePng(folder + "stripes.png", 256, stripes);
    if (!ok) std::fprintf(stderr, "make_demo_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
