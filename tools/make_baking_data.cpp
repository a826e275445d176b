// Makes the meshes of the light-map baking example as OBJ files: a closed room (floor,
// ceiling and four walls, each a group of its own, facing inwards), a box to stand on its
// floor and the square panel that lights the room from below its ceiling. Each side is a
// grid whose texture coordinates run 0..1 across it: the baker lays out light maps of its own
// and draws them through their own coordinates, whatever the mesh's.
// usage: make_baking_data OUTPUT_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "shapes.h"

using namespace shapes;

namespace {

// The room, 200 wide (x), 120 high (y) and 200 deep (z), its floor at y = 0.
std::vector<Mesh> room() {
    return {
        plane({-100, 0, 100}, {200, 0, 0}, {0, 0, -200}, 6, 6),    // floor
        plane({-100, 120, -100}, {200, 0, 0}, {0, 0, 200}, 6, 6),  // ceiling
        plane({-100, 0, -100}, {200, 0, 0}, {0, 120, 0}, 6, 3),    // back wall
        plane({100, 0, 100}, {-200, 0, 0}, {0, 120, 0}, 6, 3),     // front wall
        plane({-100, 0, 100}, {0, 0, -200}, {0, 120, 0}, 6, 3),    // left wall
        plane({100, 0, -100}, {0, 0, 200}, {0, 120, 0}, 6, 3),     // right wall
    };
}

// A box of side 40 standing on y = 0, without a bottom: one group.
Mesh box() {
    Mesh mesh;
    append(mesh, plane({-20, 40, 20}, {40, 0, 0}, {0, 0, -40}, 2, 2));  // top
    append(mesh, plane({-20, 0, 20}, {40, 0, 0}, {0, 40, 0}, 2, 2));    // front
    append(mesh, plane({20, 0, -20}, {-40, 0, 0}, {0, 40, 0}, 2, 2));   // back
    append(mesh, plane({-20, 0, -20}, {0, 0, 40}, {0, 40, 0}, 2, 2));   // left
    append(mesh, plane({20, 0, 20}, {0, 0, -40}, {0, 40, 0}, 2, 2));    // right
    return mesh;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_baking_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = writeObjGroups(folder + "room.obj", room()) && writeObj(folder + "box.obj", box()) &&
                    writeObj(folder + "panel.obj", plane({-40, 0, -40}, {80, 0, 0}, {0, 0, 80}, 1, 1));
    if (!ok) std::fprintf(stderr, "make_baking_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
