// Our mesh readers, as the load sequence runs them (records and normals, no GL).
// Usage: mesh_read_bench obj|3ds|gfx FILE [REPETITIONS]
#include <cstring>

#include "core/engine.h"
#include "read_timing.h"
#include "scene/max3ds_reader.h"
#include "scene/mesh_file.h"
#include "scene/obj_reader.h"

using namespace tessary;

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mesh_read_bench obj|3ds|gfx FILE [REPETITIONS]\n");
        return 2;
    }
    const std::string format = argv[1], path = argv[2];
    Engine engine;
    engine.lightMaps = false;
    engine.dataFolder = path.substr(0, path.find_last_of('/') + 1);  // where material libraries are found
    return bench::timeReads(bench::repetitionsArgument(argc, argv, 3), [&]() -> size_t {
        cObject object(engine);
        const bool ok = format == "obj"   ? readObj(object, path)
                        : format == "3ds" ? read3ds(object, path)
                                          : readMeshFile(object, path);
        size_t triangles = 0;
        for (const MeshGroup &group : object.groups) {
            for (const FaceSet &set : group.faceSets) triangles += set.triangleCount;
        }
        return ok ? triangles : 0;
    });
}
