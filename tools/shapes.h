// Meshes for the generators of example data: grids bent into a torus, a sphere or a floor,
// boxes, balls, bowls and water grids, written as OBJ files (positions, one texture
// coordinate per vertex, counter-clockwise triangles seen from outside).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace shapes {

constexpr double pi = 3.14159265358979;

struct Vertex {
    double x, y, z, s, t;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> triangles;  // counter-clockwise seen from outside, 0-based
};

// A (columns + 1) x (rows + 1) grid of vertices from a surface function, two triangles a cell.
template <typename Surface>
inline Mesh grid(int columns, int rows, Surface surface) {
    Mesh mesh;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) mesh.vertices.push_back(surface(double(c) / columns, double(r) / rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, e, a, e, d});
        }
    return mesh;
}

inline Mesh torus(double major, double minor, int around, int tube) {
    return grid(around, tube, [=](double u, double v) {
        const double a = 2 * pi * u, b = 2 * pi * v;
        const double ring = major + minor * std::cos(b);
        return Vertex{ring * std::cos(a), minor * std::sin(b), -ring * std::sin(a), 4 * u, v};
    });
}

inline Mesh sphere(double radius, int around, int rings) {
    return grid(around, rings, [=](double u, double v) {
        const double a = 2 * pi * u, b = pi * (v - 0.5);
        return Vertex{radius * std::cos(b) * std::cos(a), radius * std::sin(b), -radius * std::cos(b) * std::sin(a), 2 * u, v};
    });
}

inline Mesh floorPlane(double half, int cells) {
    return grid(cells, cells, [=](double u, double v) {
        return Vertex{-half + 2 * half * u, 0, half - 2 * half * v, cells * u / 4, cells * v / 4};
    });
}

struct Axis {
    double x, y, z;
};

// The parallelogram origin + u U + v V (u, v in 0..1) as columns x rows pairs of triangles,
// facing along U x V.
inline Mesh plane(Axis origin, Axis u, Axis v, int columns, int rows) {
    return grid(columns, rows, [=](double a, double b) {
        return Vertex{origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y, origin.z + a * u.z + b * v.z, a, b};
    });
}

// A box of the given half sizes around the origin, four vertices of its own per face (flat
// shading; the faces still meet edge to edge by position, as shadow volumes need), each face
// textured 0..1.
inline Mesh box(double hx, double hy, double hz) {
    // Each face: its outward axis and two axes along it, chosen so the corners run counter-clockwise.
    const double faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    const double half[3] = {hx, hy, hz};
    Mesh mesh;
    for (const auto &f : faces) {
        const int first = static_cast<int>(mesh.vertices.size());
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto &c : corners) {
            double p[3];
            for (int i = 0; i < 3; ++i) p[i] = half[i] * (f[0][i] + c[0] * f[1][i] + c[1] * f[2][i]);
            mesh.vertices.push_back({p[0], p[1], p[2], (c[0] + 1) / 2, (c[1] + 1) / 2});
        }
        mesh.triangles.insert(mesh.triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

// Turns every triangle whose normal points inwards (against its centroid, for a mesh around
// the origin) around.
inline void windOutward(Mesh &mesh) {
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const Vertex &a = mesh.vertices[mesh.triangles[i]], &b = mesh.vertices[mesh.triangles[i + 1]],
                     &c = mesh.vertices[mesh.triangles[i + 2]];
        const double ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z, fx = c.x - a.x, fy = c.y - a.y, fz = c.z - a.z;
        const double nx = ey * fz - ez * fy, ny = ez * fx - ex * fz, nz = ex * fy - ey * fx;
        if (nx * (a.x + b.x + c.x) + ny * (a.y + b.y + c.y) + nz * (a.z + b.z + c.z) < 0)
            std::swap(mesh.triangles[i + 1], mesh.triangles[i + 2]);
    }
}

// An icosahedron whose faces are split into four `levels` times, on a sphere: a closed mesh
// without the poles of `sphere`, whose edges all have a neighbour (for shadow volumes). It
// starts with a triangle at vertex 0, where the OBJ reader numbers its group from.
inline Mesh ball(double radius, int levels) {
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
        const double scale = radius / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        p = {p.x * scale, p.y * scale, p.z * scale, 0, 0};
    }
    windOutward(mesh);
    return mesh;
}

// An open bowl: the outside of a cylinder widening to the top, and its inside.
inline Mesh bowl(double bottom, double top, double height, int sides) {
    Mesh mesh;
    for (int i = 0; i <= sides; ++i) {
        const double a = 2 * pi * i / sides, u = double(i) / sides;
        mesh.vertices.push_back({bottom * std::cos(a), 0, -bottom * std::sin(a), 2 * u, 0});
        mesh.vertices.push_back({top * std::cos(a), height, -top * std::sin(a), 2 * u, 0.5});
    }
    for (int i = 0; i < sides; ++i) {
        const int a = 2 * i;
        mesh.triangles.insert(mesh.triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});  // outside
        mesh.triangles.insert(mesh.triangles.end(), {a + 2, a, a + 1, a + 2, a + 1, a + 3});  // inside
    }
    return mesh;
}

// An n x n grid in the y = 0 plane for water and fluid surfaces, vertex x + y n at (x, -y)
// times the spacing about the centre; triangles k, k + 1, k + n + 1 and k, k + n + 1, k + n as
// "sortfaces" lays them out.
inline Mesh surfaceGrid(int n, double spacing, double repeats) {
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

// Moves a mesh by (x, y, z).
inline Mesh moved(Mesh mesh, double x, double y, double z) {
    for (Vertex &v : mesh.vertices) {
        v.x += x;
        v.y += y;
        v.z += z;
    }
    return mesh;
}

// Adds a mesh's vertices and triangles to another.
inline void append(Mesh &to, const Mesh &from) {
    const int offset = static_cast<int>(to.vertices.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    for (int index : from.triangles) to.triangles.push_back(index + offset);
}

// Meshes as the groups of one OBJ file: each its vertex block followed by its faces.
inline bool writeObjGroups(const std::string &path, const std::vector<Mesh> &groups) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    int first = 1;  // OBJ indices count from 1 over the whole file
    for (const Mesh &mesh : groups) {
        for (const Vertex &v : mesh.vertices) std::fprintf(file, "v %.5f %.5f %.5f\n", v.x, v.y, v.z);
        for (const Vertex &v : mesh.vertices) std::fprintf(file, "vt %.5f %.5f\n", v.s, v.t);
        for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
            const int a = mesh.triangles[i] + first, b = mesh.triangles[i + 1] + first, c = mesh.triangles[i + 2] + first;
            std::fprintf(file, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
        }
        first += static_cast<int>(mesh.vertices.size());
    }
    return std::fclose(file) == 0;
}

inline bool writeObj(const std::string &path, const Mesh &mesh) { return writeObjGroups(path, {mesh}); }

}  // namespace shapes
