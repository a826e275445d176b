// Meshes for the generators of example data: grids bent into a torus, a sphere or a floor,
// written as OBJ files (positions, one texture coordinate per vertex, counter-clockwise
// triangles seen from outside).
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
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
