// Makes the meshes and the floor texture of the shadow example (examples/shadows) and of the
// shadow benchmark: closed meshes, counter-clockwise from outside, in which every edge has
// its neighbour (an edge of the same positions in reverse), and a checker image.
// usage: make_shadow_scene OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "resources/png_writer.h"
#include "shapes.h"

using shapes::Mesh;
using shapes::Vertex;

namespace {

Vertex minus(Vertex a, Vertex b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0, 0}; }
Vertex cross(Vertex a, Vertex b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0, 0}; }
double dot(Vertex a, Vertex b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Turns every triangle whose normal points inwards (against its centroid, for a mesh around
// the origin) around.
void windOutward(Mesh &mesh) {
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const Vertex &a = mesh.vertices[mesh.triangles[i]], &b = mesh.vertices[mesh.triangles[i + 1]],
                     &c = mesh.vertices[mesh.triangles[i + 2]];
        const Vertex centre{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z, 0, 0};
        if (dot(cross(minus(b, a), minus(c, a)), centre) < 0) std::swap(mesh.triangles[i + 1], mesh.triangles[i + 2]);
    }
}

// The OBJ reader numbers a group's vertices from the first vertex of its first face: every
// mesh here starts with a triangle at vertex 0.

// An icosahedron whose faces are split into four `levels` times, on a sphere.
Mesh ball(double radius, int levels) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    Mesh mesh;
    const double corners[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (const auto &c : corners) mesh.vertices.push_back({c[0], c[1], c[2], 0, 0});
    mesh.triangles = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                      3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b) {
            const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
            if (auto found = middles.find(key); found != middles.end()) return found->second;
            const Vertex &p = mesh.vertices[a], &q = mesh.vertices[b];
            mesh.vertices.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2, 0, 0});
            return middles[key] = int(mesh.vertices.size()) - 1;
        };
        std::vector<int> split;
        for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
            const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
            const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        mesh.triangles = std::move(split);
    }
    for (Vertex &p : mesh.vertices) {
        const double scale = radius / std::sqrt(dot(p, p));
        p = {p.x * scale, p.y * scale, p.z * scale, 0, 0};
    }
    windOutward(mesh);
    return mesh;
}

// A box of the given half sizes around the origin.
Mesh box(double hx, double hy, double hz) {
    Mesh mesh;
    for (int corner = 0; corner < 8; ++corner)
        mesh.vertices.push_back({corner & 1 ? hx : -hx, corner & 2 ? hy : -hy, corner & 4 ? hz : -hz, 0, 0});
    mesh.triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6};
    windOutward(mesh);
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
                    writeObj(folder + "ball.obj", ball(20, 3)) &&                     // 1280 triangles
                    writeObj(folder + "pillar.obj", box(10, 35, 10)) && writeObj(folder + "cube.obj", box(26, 26, 26)) &&
                    writeObj(folder + "bite.obj", ball(24, 2)) && writeChecker(folder + "checker.png", 256);
    if (!ok) std::fprintf(stderr, "make_shadow_scene: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
