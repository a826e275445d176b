// The peer for 3DS: Debian's lib3ds loading the same file. Usage: lib3ds_read_bench FILE [REPETITIONS]
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>

#include "read_timing.h"

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    const char *path = argv[1];
    return bench::timeReads(bench::repetitionsArgument(argc, argv, 2), [&]() -> size_t {
        Lib3dsFile *file = lib3ds_file_load(path);
        if (!file) return 0;
        size_t triangles = 0;
        for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) triangles += mesh->faces;
        lib3ds_file_free(file);
        return triangles;
    });
}
