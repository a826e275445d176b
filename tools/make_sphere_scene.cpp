// Makes the mesh of the drawing benchmark's still scene (bench/sphere_layout.h): sphere.obj,
// a sphere of radius 32 in 40 x 40 cells, 3,200 triangles, with texture coordinates.
// usage: make_sphere_scene OUTPUT_FOLDER
#include <cstdio>
#include <string>

#include "shapes.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sphere_scene OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    if (shapes::writeObj(folder + "sphere.obj", shapes::sphere(32, 40, 40))) return 0;
    std::fprintf(stderr, "make_sphere_scene: could not write into %s\n", folder.c_str());
    return 1;
}
