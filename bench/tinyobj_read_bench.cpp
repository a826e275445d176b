// The peer for OBJ: Debian's tinyobjloader reading the same file (triangulating, with the
// material libraries it names from the file's folder). Usage: tinyobj_read_bench FILE [REPETITIONS]
#include <tiny_obj_loader.h>

#include <string>

#include "read_timing.h"

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    const char *path = argv[1];
    const std::string file = path, folder = file.substr(0, file.find_last_of('/') + 1);
    return bench::timeReads(bench::repetitionsArgument(argc, argv, 2), [&]() -> size_t {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path, folder.c_str())) return 0;
        size_t triangles = 0;
        for (const tinyobj::shape_t &shape : shapes) triangles += shape.mesh.indices.size() / 3;
        return triangles;
    });
}
