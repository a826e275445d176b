// Meshes the tools write as Wavefront OBJ files: positions, one texture coordinate per vertex
// (same index), counter-clockwise triangles.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct Vertex {
    double x, y, z, s, t;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> triangles;  // counter-clockwise seen from outside, 0-based
};

inline bool writeObj(const std::string &path, const Mesh &mesh) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    for (const Vertex &v : mesh.vertices) std::fprintf(file, "v %.5f %.5f %.5f\n", v.x, v.y, v.z);
    for (const Vertex &v : mesh.vertices) std::fprintf(file, "vt %.5f %.5f\n", v.s, v.t);
    for (size_t i = 0; i < mesh.triangles.size(); i += 3) {
        const int a = mesh.triangles[i] + 1, b = mesh.triangles[i + 1] + 1, c = mesh.triangles[i + 2] + 1;
        std::fprintf(file, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    }
    return std::fclose(file) == 0;
}
