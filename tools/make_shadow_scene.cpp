// Makes the meshes and the floor texture of the shadow example (examples/shadows) and of the
// shadow benchmark: closed meshes, counter-clockwise from outside, in which every edge has
// its neighbour (an edge of the same positions in reverse), and a checker image.
// usage: make_shadow_scene OUTPUT_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "resources/png_writer.h"
#include "shapes.h"

using shapes::Mesh;
using shapes::Vertex;

namespace {

// A box of the given half sizes around the origin.
Mesh box(double hx, double hy, double hz) {
    Mesh mesh;
    for (int corner = 0; corner < 8; ++corner)
        mesh.vertices.push_back({corner & 1 ? hx : -hx, corner & 2 ? hy : -hy, corner & 4 ? hz : -hz, 0, 0});
    mesh.triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6};
    shapes::windOutward(mesh);
    return mesh;
}

// A soft two-tone checker of 8 x 8 squares.
bool writeChecker(const std::string &path, int size) {
    tessary::Image image;
    image.width = image.height = size;
    image.channels = 3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool dark = (x * 8 / size + y * 8 / size) % 2;
            image.pixels.insert(image.pixels.end(), {uint8_t(dark ? 172 : 232), uint8_t(dark ? 178 : 226), uint8_t(dark ? 168 : 210)});
        }
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = tessary::writePng(file, image, 9);
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shadow_scene OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    // The torus's seams repeat positions, which the shadows' neighbours match exactly.
    using shapes::writeObj;
    const bool ok = writeObj(folder + "floor.obj", shapes::floorPlane(900, 24)) &&
                    writeObj(folder + "torus.obj", shapes::torus(26, 9, 40, 25)) &&  // 2000 triangles
                    writeObj(folder + "ball.obj", shapes::ball(20, 3)) &&                     // 1280 triangles
                    writeObj(folder + "pillar.obj", box(10, 35, 10)) && writeObj(folder + "cube.obj", box(26, 26, 26)) &&
                    writeObj(folder + "bite.obj", shapes::ball(24, 2)) && writeChecker(folder + "checker.png", 256);
    if (!ok) std::fprintf(stderr, "make_shadow_scene: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
