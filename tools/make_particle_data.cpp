// Makes the meshes and textures of the particles example: a stone floor, a brazier, a ring
// that sheds sparks from its vertices, and the soft glow and smoke images the particles wear.
// OBJ files (positions, one texture coordinate per vertex, counter-clockwise triangles) and
// PNG images.
// usage: make_particle_data OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "images.h"
#include "shapes.h"

using images::writeImage;
using namespace shapes;

namespace {

// Two triangles over the corners a, b, c, d in counter-clockwise order.
void quad(Mesh &mesh, int a, int b, int c, int d) { mesh.triangles.insert(mesh.triangles.end(), {a, b, c, a, c, d}); }

// A flat ring in the z = 0 plane seen from both sides: outer vertices 0 .. segments - 1,
// then the inner ones. The sparks are born at outer vertices.
Mesh ring(double outer, double inner, int segments) {
    Mesh mesh;
    for (double radius : {outer, inner})
        for (int i = 0; i < segments; ++i) {
            const double a = 2 * pi * i / segments;
            mesh.vertices.push_back({radius * std::cos(a), radius * std::sin(a), 0, double(i) / segments, radius == outer ? 1.0 : 0.0});
        }
    for (int i = 0; i < segments; ++i) {
        const int o = i, next = (i + 1) % segments;
        quad(mesh, o, next, segments + next, segments + o);  // front
        quad(mesh, segments + o, segments + next, next, o);  // back
    }
    return mesh;
}

// A small value noise in 0..1, smooth between the points of an integer grid.
double noise(double x, double y) {
    auto hash = [](int i, int j) {
        unsigned h = unsigned(i) * 374761393u + unsigned(j) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double(h & 0xffff) / 0xffff;
    };
    const int i = int(std::floor(x)), j = int(std::floor(y));
    const double fx = x - i, fy = y - j;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hash(i, j) + sx * (hash(i + 1, j) - hash(i, j));
    const double bottom = hash(i, j + 1) + sx * (hash(i + 1, j + 1) - hash(i, j + 1));
    return top + sy * (bottom - top);
}

double fromCentre(double x, double y) { return 2 * std::hypot(x - 0.5, y - 0.5); }

// A lumpy grey puff, thinner towards its rim.
void smoke(double x, double y, double *rgba) {
    const double r = std::fmin(1, fromCentre(x, y));
    const double lumps = 0.6 * noise(6 * x, 6 * y) + 0.4 * noise(13 * x + 7, 13 * y + 3);
    rgba[0] = rgba[1] = rgba[2] = 0.75 + 0.25 * lumps;
    rgba[3] = std::pow(1 - r, 1.5) * (0.35 + 0.65 * lumps);
}

// Dark flagstones.
void stone(double x, double y, double *rgb) {
    const double joint = std::fmax(std::fabs(std::fmod(4 * x, 1.0) - 0.5), std::fabs(std::fmod(4 * y, 1.0) - 0.5));
    const double grain = 0.7 + 0.3 * noise(24 * x, 24 * y);
    const double shade = (joint > 0.46 ? 0.35 : 1) * grain;
    rgb[0] = 0.36 * shade;
    rgb[1] = 0.33 * shade;
    rgb[2] = 0.30 * shade;
}

// Rusty iron.
void iron(double x, double y, double *rgb) {
    const double rust = noise(20 * x, 20 * y);
    rgb[0] = 0.25 + 0.25 * rust;
    rgb[1] = 0.18 + 0.1 * rust;
    rgb[2] = 0.14;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_particle_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = writeObj(folder + "floor.obj", floorPlane(900, 36)) &&
                    writeObj(folder + "brazier.obj", bowl(10, 16, 14, 24)) &&
                    writeObj(folder + "ring.obj", ring(18, 14, 24)) && writeImage(folder + "flame.png", 64, images::softSpot, 4) &&
                    writeImage(folder + "smoke.png", 64, smoke, 4) && writeImage(folder + "stone.png", 256, stone) &&
                    writeImage(folder + "iron.png", 64, iron);
    if (!ok) std::fprintf(stderr, "make_particle_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
