// Makes the meshes and the floor texture of the shadow example (examples/shadows) and of the
// shadow benchmark: closed meshes whose triangles share their corners, counter-clockwise from
// outside, so that every edge has its neighbour, and a checker image.
// usage: make_shadow_scene OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "resources/png_writer.h"

namespace {

constexpr double pi = 3.14159265358979;

struct Point {
    double x, y, z;
};

struct Mesh {
    std::vector<Point> vertices;
    std::vector<Point> texCoords;  // s, t in x and y; empty: none
    std::vector<int> triangles;    // 0-based, three per triangle
};

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Turns every triangle whose normal points against outward(centroid) around.
template <typename Outward>
void windOutward(Mesh &mesh, Outward outward) {
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const Point &a = mesh.vertices[mesh.triangles[i]], &b = mesh.vertices[mesh.triangles[i + 1]],
                    &c = mesh.vertices[mesh.triangles[i + 2]];
        const Point centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        if (dot(cross(minus(b, a), minus(c, a)), outward(centre)) < 0) std::swap(mesh.triangles[i + 1], mesh.triangles[i + 2]);
    }
}

// A ring of `around` x `tube` shared vertices around the y axis; the grid wraps both ways.
Mesh torus(double major, double minor, int around, int tube) {
    Mesh mesh;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double a = 2 * pi * i / around, b = 2 * pi * j / tube;
            const double ring = major + minor * std::cos(b);
            mesh.vertices.push_back({ring * std::cos(a), minor * std::sin(b), ring * std::sin(a)});
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const int p = i * tube + j, q = i * tube + (j + 1) % tube;
            const int r = (i + 1) % around * tube + j, s = (i + 1) % around * tube + (j + 1) % tube;
            mesh.triangles.insert(mesh.triangles.end(), {p, r, s, p, s, q});
        }
    windOutward(mesh, [major](Point c) {
        const double length = std::hypot(c.x, c.z);
        return Point{c.x - major * c.x / length, c.y, c.z - major * c.z / length};
    });
    return mesh;
}

// An icosahedron whose faces are split into four `levels` times, on a sphere.
Mesh ball(double radius, int levels) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    Mesh mesh;
    mesh.vertices = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    mesh.triangles = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                      3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int level = 0; level < levels; ++level) {
        std::map<std::pair<int, int>, int> middles;
        auto middle = [&](int a, int b) {
            const std::pair<int, int> key{std::min(a, b), std::max(a, b)};
            if (auto found = middles.find(key); found != middles.end()) return found->second;
            const Point &p = mesh.vertices[a], &q = mesh.vertices[b];
            mesh.vertices.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});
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
    for (Point &p : mesh.vertices) {
        const double scale = radius / std::sqrt(dot(p, p));
        p = {p.x * scale, p.y * scale, p.z * scale};
    }
    windOutward(mesh, [](Point c) { return c; });
    return mesh;
}

// A box of the given half sizes around the origin.
Mesh box(double hx, double hy, double hz) {
    Mesh mesh;
    for (int corner = 0; corner < 8; ++corner)
        mesh.vertices.push_back({corner & 1 ? hx : -hx, corner & 2 ? hy : -hy, corner & 4 ? hz : -hz});
    mesh.triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6};
    windOutward(mesh, [](Point c) { return c; });
    return mesh;
}

// A square floor of cells x cells squares in the plane y = 0, facing up, the texture
// repeating every eight cells.
Mesh floorGrid(double half, int cells) {
    Mesh mesh;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            mesh.vertices.push_back({-half + 2 * half * c / cells, 0, -half + 2 * half * r / cells});
            mesh.texCoords.push_back({c / 8.0, r / 8.0, 0});
        }
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const int a = r * (cells + 1) + c, b = a + 1, d = a + cells + 1, e = d + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, d, e, a, e, b});
        }
    windOutward(mesh, [](Point) { return Point{0, 1, 0}; });
    return mesh;
}

// The reader numbers a group's vertices from the first vertex of its first face: the first
// face written is one that holds vertex 0, turned to start there.
bool writeObj(const std::string &path, Mesh mesh) {
    for (size_t i = 0; i < mesh.triangles.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            if (mesh.triangles[i + k] == 0) {
                const int turned[3] = {0, mesh.triangles[i + (k + 1) % 3], mesh.triangles[i + (k + 2) % 3]};
                mesh.triangles.erase(mesh.triangles.begin() + long(i), mesh.triangles.begin() + long(i) + 3);
                mesh.triangles.insert(mesh.triangles.begin(), turned, turned + 3);
                i = mesh.triangles.size();
                break;
            }
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    for (const Point &v : mesh.vertices) std::fprintf(file, "v %.5f %.5f %.5f\n", v.x, v.y, v.z);
    for (const Point &t : mesh.texCoords) std::fprintf(file, "vt %.5f %.5f\n", t.x, t.y);
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i] + 1, b = mesh.triangles[i + 1] + 1, c = mesh.triangles[i + 2] + 1;
        if (mesh.texCoords.empty())
            std::fprintf(file, "f %d %d %d\n", a, b, c);
        else
            std::fprintf(file, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    }
    return std::fclose(file) == 0;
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
    const bool ok = writeObj(folder + "floor.obj", floorGrid(900, 48)) &&
                    writeObj(folder + "torus.obj", torus(26, 9, 40, 25)) &&  // 2000 triangles
                    writeObj(folder + "ball.obj", ball(20, 3)) &&             // 1280 triangles
                    writeObj(folder + "pillar.obj", box(10, 35, 10)) && writeObj(folder + "cube.obj", box(26, 26, 26)) &&
                    writeObj(folder + "bite.obj", ball(24, 2)) && writeChecker(folder + "checker.png", 256);
    if (!ok) std::fprintf(stderr, "make_shadow_scene: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
