// Writes one mesh in the three formats the engine reads, for the mesh reader benchmark:
// PREFIX.obj, PREFIX.3ds and PREFIX.gfx. The mesh is GROUPS wavy grids of GRID x GRID
// vertices with texture coordinates, two triangles per grid cell. PREFIX_quads.obj (with
// PREFIX_quads.mtl) holds the same grids in the form exporters commonly write: v/vt/vn
// quads, one per cell, in three materials.
// Usage: make_bench_mesh PREFIX [GROUPS=8] [GRID=160]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine.h"
#include "scene/mesh_file.h"
#include "scene/object.h"

using namespace tessary;

namespace {

// A lattice of size x size vertices per group, numbered row by row as j * size + i. The writers
// below emit vertices with j outer and i inner, so the indices from triangle() fit only while that
// order is kept. Nothing is stored: each writer recomputes the same values, which keeps the
// formats in step.
struct Grid {
    int groups, size;
    int vertices() const { return size * size; }
    int triangles() const { return 2 * (size - 1) * (size - 1); }
    // Groups stand side by side along x: a grid is (size - 1) * 0.37 wide and the next starts size
    // * 0.4 further on, so they do not overlap. Each is also raised by g.
    Vec3 position(int g, int i, int j) const {
        return {float(i) * 0.37f + float(g) * size * 0.4f, std::sin(i * 0.31f) * std::cos(j * 0.17f) * 3.0f + g,
                float(j) * -0.41f};
    }
    // Divides by size - 1 so that the last row and column land exactly on 1; this needs a size of
    // at least 2, which main enforces.
    TexCoord texCoord(int i, int j) const { return {float(i) / float(size - 1), float(j) / float(size - 1)}; }
    // The unit normal of the surface at a vertex, from its neighbours.
    Vec3 normal(int g, int i, int j) const {
        // Differences between the neighbours on either side give the two tangents. At a border the
        // clamped index falls back on the vertex itself, making the difference one-sided.
        const Vec3 a = position(g, std::max(i - 1, 0), j), b = position(g, std::min(i + 1, size - 1), j);
        const Vec3 c = position(g, i, std::max(j - 1, 0)), d = position(g, i, std::min(j + 1, size - 1));
        const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{d.x - c.x, d.y - c.y, d.z - c.z};
        // The cross product u x v, with u running towards +x and v towards -z, so the normal
        // points to +y. Its y component cannot vanish, so the division by length is sound.
        const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return {n.x / length, n.y / length, n.z / length};
    }
    // Vertex indices of triangle t of a group, counted from the group's first vertex.
    void triangle(int t, int out[3]) const {
        // Two consecutive triangles share a cell, and there are size - 1 cells to a row. With size
        // 3, t = 5 gives cell 2, i = 0, j = 1, a = 3, and so the corners 4, 7, 6.
        const int cell = t / 2, i = cell % (size - 1), j = cell / (size - 1);
        const int a = j * size + i, b = a + 1, c = a + size, d = c + 1;
        // Both halves wind the same way, facing +y like normal().
        const int corners[2][3] = {{a, b, c}, {b, d, c}};
        std::memcpy(out, corners[t % 2], sizeof corners[0]);
    }
};

// Group g as an OBJ object: its "v" and "vt" lines and, when asked, its "vn" lines.
void writeVertexLines(FILE *file, const Grid &grid, int g, bool normals) {
    std::fprintf(file, "o grid%d\n", g);
    for (int j = 0; j < grid.size; ++j) {
        for (int i = 0; i < grid.size; ++i) {
            const Vec3 p = grid.position(g, i, j);
            std::fprintf(file, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        }
    }
    for (int j = 0; j < grid.size; ++j) {
        for (int i = 0; i < grid.size; ++i) {
            const TexCoord uv = grid.texCoord(i, j);
            std::fprintf(file, "vt %.6f %.6f\n", uv.s, uv.t);
        }
    }
    // The v, vt and vn lists all hold one entry per vertex in the same order, so a face can use
    // one number for all three.
    for (int j = 0; normals && j < grid.size; ++j) {
        for (int i = 0; i < grid.size; ++i) {
            const Vec3 n = grid.normal(g, i, j);
            std::fprintf(file, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
        }
    }
}

bool writeObj(const Grid &grid, const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "# benchmark mesh: %d groups of %d triangles\n", grid.groups, grid.triangles());
    for (int g = 0; g < grid.groups; ++g) {
        writeVertexLines(file, grid, g, false);
        // OBJ indices start at 1 and run on through the whole file, not per object. With size 160,
        // group 1 starts at 25601.
        const int base = g * grid.vertices() + 1;
        for (int t = 0; t < grid.triangles(); ++t) {
            int v[3];
            grid.triangle(t, v);
            std::fprintf(file, "f %d/%d %d/%d %d/%d\n", base + v[0], base + v[0], base + v[1], base + v[1],
                         base + v[2], base + v[2]);
        }
    }
    return std::fclose(file) == 0;
}

bool writeQuadObj(const Grid &grid, const std::string &prefix) {
    const char *materials[] = {"stone", "wood", "metal"};
    FILE *library = std::fopen((prefix + "_quads.mtl").c_str(), "w");
    if (!library) return false;
    for (int m = 0; m < 3; ++m) {
        std::fprintf(library, "newmtl %s\nKa 0.2 0.2 0.2\nKd %.1f 0.5 0.5\nKs 0 0 0\nd 1\n\n", materials[m], 0.3 * m);
    }
    if (std::fclose(library) != 0) return false;

    FILE *file = std::fopen((prefix + "_quads.obj").c_str(), "w");
    if (!file) return false;
    // The mtllib line names the library without its folder, since both files lie side by side.
    // Without a slash, npos + 1 wraps to 0 and the whole prefix is kept.
    const std::string name = prefix.substr(prefix.find_last_of('/') + 1);
    std::fprintf(file, "# benchmark mesh: %d groups of %d quads\nmtllib %s_quads.mtl\n", grid.groups,
                 (grid.size - 1) * (grid.size - 1), name.c_str());
    for (int g = 0; g < grid.groups; ++g) {
        writeVertexLines(file, grid, g, true);
        const int base = g * grid.vertices() + 1;
        for (int j = 0; j + 1 < grid.size; ++j) {
            // Switches material at each third of the rows, rounded up. With size 160 the step is
            // 54, so rows 0, 54 and 108 select entries 0, 1 and 2. Every group starts again with
            // the first.
            if (j % ((grid.size + 2) / 3) == 0) std::fprintf(file, "usemtl %s\n", materials[j * 3 / grid.size]);
            for (int i = 0; i + 1 < grid.size; ++i) {
                // The corners go round the cell's edge, in the same sense as the triangles. For
                // size 160 the first quad is 1, 2, 162, 161.
                const int a = base + j * grid.size + i, corners[4] = {a, a + 1, a + grid.size + 1, a + grid.size};
                std::fprintf(file, "f");
                for (int v : corners) std::fprintf(file, " %d/%d/%d", v, v, v);
                std::fprintf(file, "\n");
            }
        }
    }
    return std::fclose(file) == 0;
}

// 3DS chunks: uint16 identifier, uint32 length including the 6-byte header, then the body.
void put(std::string &out, const void *value, size_t n) { out.append(static_cast<const char *>(value), n); }
// Copies the value's bytes as they lie in memory, so the file gets the little-endian order of 3DS
// only on a little-endian machine.
void put16(std::string &out, uint16_t v) { put(out, &v, 2); }
// The length precedes the body, so nested chunks are built from the inside out: a child must be
// complete before its parent can be measured.
std::string chunk(uint16_t id, const std::string &body) {
    std::string out;
    put16(out, id);
    const uint32_t length = uint32_t(body.size() + 6);
    put(out, &length, 4);
    return out + body;
}

bool write3ds(const Grid &grid, const std::string &path) {
    // The terminating zero is appended by hand because a std::string made from a literal leaves it
    // out.
    std::string editor = chunk(0xAFFF, chunk(0xA000, std::string("grid") + '\0') +
                                           chunk(0xA020, chunk(0x0011, std::string{char(204), char(153), char(102)})));
    for (int g = 0; g < grid.groups; ++g) {
        std::string vertices, texCoords, faces, members;
        put16(vertices, uint16_t(grid.vertices()));
        put16(texCoords, uint16_t(grid.vertices()));
        for (int j = 0; j < grid.size; ++j) {
            for (int i = 0; i < grid.size; ++i) {
                const Vec3 p = grid.position(g, i, j);
                const TexCoord uv = grid.texCoord(i, j);
                // Relies on Vec3 being exactly three packed floats, and TexCoord below two.
                put(vertices, &p, 12);
                put(texCoords, &uv, 8);
            }
        }
        put16(faces, uint16_t(grid.triangles()));
        // Repeats the name given in the 0xA000 chunk, then lists every triangle of the group.
        members = std::string("grid") + '\0';
        put16(members, uint16_t(grid.triangles()));
        for (int t = 0; t < grid.triangles(); ++t) {
            int v[3];
            grid.triangle(t, v);
            // Indices here count from the group's own first vertex, unlike in the OBJ files, and
            // fit 16 bits thanks to the limit in main.
            for (int k = 0; k < 3; ++k) put16(faces, uint16_t(v[k]));
            put16(faces, 7);
            put16(members, uint16_t(t));
        }
        const std::string mesh = chunk(0x4110, vertices) + chunk(0x4140, texCoords) +
                                 chunk(0x4120, faces + chunk(0x4130, members));
        editor += chunk(0x4000, "grid" + std::to_string(g) + '\0' + chunk(0x4100, mesh));
    }
    const std::string bytes = chunk(0x4D4D, chunk(0x3D3D, editor));
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    return std::fclose(file) == 0;
}

bool writeGfx(const Grid &grid, std::string path) {
    Engine engine;
    cObject object(engine);
    for (int g = 0; g < grid.groups; ++g) {
        MeshGroup group;
        FaceSet set;
        for (int j = 0; j < grid.size; ++j) {
            for (int i = 0; i < grid.size; ++i) {
                group.positions.push_back(grid.position(g, i, j));
                group.texCoords.push_back(grid.texCoord(i, j));
            }
        }
        for (int t = 0; t < grid.triangles(); ++t) {
            int v[3];
            grid.triangle(t, v);
            for (int k = 0; k < 3; ++k) set.allIndices.push_back(uint16_t(v[k]));
        }
        group.faceSets.push_back(std::move(set));
        // Runs once the positions, texture coordinates and face set are all in the group, and
        // before the group is moved into the object.
        completeGroup(group);
        object.groups.push_back(std::move(group));
    }
    computeNormals(object);
    return writeMeshFile(object, path);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_mesh PREFIX [GROUPS] [GRID]\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const Grid grid{argc > 2 ? std::atoi(argv[2]) : 8, argc > 3 ? std::atoi(argv[3]) : 160};
    // Counts and indices are written as 16 bits. Triangles reach the limit first: size 182 gives
    // 65522. Text that is no number becomes 0 through atoi and is refused here too.
    if (grid.groups < 1 || grid.size < 2 || grid.vertices() > 65535 || grid.triangles() > 65535) {
        std::fprintf(stderr, "make_bench_mesh: a group must hold at most 65535 vertices and triangles\n");
        return 2;
    }
    // Stops at the first format that fails; files written before it stay on disk.
    const bool ok = writeObj(grid, prefix + ".obj") && writeQuadObj(grid, prefix) && write3ds(grid, prefix + ".3ds") &&
                    writeGfx(grid, prefix + ".gfx");
    std::printf("%d groups, %d vertices, %d triangles\n", grid.groups, grid.groups * grid.vertices(),
                grid.groups * grid.triangles());
    return ok ? 0 : 1;
}
