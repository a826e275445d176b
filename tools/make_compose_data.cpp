// Makes the meshes and images of the composition scene (tests/scenes/compose), where every
// class of the engine is live at once: a card, a closed box and a square grid of unit size,
// which the script scales and places, and small images of one colour each.
// usage: make_compose_data OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <string>

#include "png_file.h"
#include "shapes.h"

namespace {

// A square of half size 1 in the z = 0 plane, counter-clockwise seen from +z (from the camera).
shapes::Mesh card() {
    shapes::Mesh mesh;
    mesh.vertices = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// A cube of half size 1, counter-clockwise from outside, its corners shared by its faces so
// that every edge finds its neighbour (shadow volumes and CSG need closed meshes).
shapes::Mesh box() {
    shapes::Mesh mesh;
    const int signs[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                             {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (const auto &s : signs) mesh.vertices.push_back({double(s[0]), double(s[1]), double(s[2]), 0, 0});
    mesh.triangles = {0, 4, 7, 0, 7, 3, 4, 5, 6, 4, 6, 7, 1, 0, 3, 1, 3, 2,
                      5, 1, 2, 5, 2, 6, 7, 6, 2, 7, 2, 3, 0, 1, 5, 0, 5, 4};
    return mesh;
}

// A side x side image of one colour; alpha below 255 writes an RGBA image.
bool solid(const std::string &path, int side, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 255) {
    const int channels = alpha == 255 ? 3 : 4;
    tessary::Image image{{}, side, side, channels};
    for (int i = 0; i < side * side; ++i) {
        image.pixels.insert(image.pixels.end(), {r, g, b});
        if (channels == 4) image.pixels.push_back(alpha);
    }
    return tools::savePng(path, image);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_compose_data OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    bool ok = shapes::writeObj(out + "card.obj", card()) && shapes::writeObj(out + "box.obj", box()) &&
              // 16 x 16 vertices: the water's and the fluid's grid, rows running away from the camera.
              shapes::writeObj(out + "pool.obj", shapes::floorPlane(1, 15));
    ok = ok && solid(out + "blank.png", 4, 0, 0, 0) && solid(out + "white.png", 8, 255, 255, 255) &&
         solid(out + "neon.png", 8, 255, 160, 40) &&
         // Two screens' pictures, grey until the renders replace them: one image each.
         solid(out + "panel_a.png", 64, 128, 128, 128) && solid(out + "panel_b.png", 64, 128, 128, 128);
    // The sky: one colour, half opaque, so that the blur's trails show through it.
    for (const char *face : {"top", "bottom", "left", "right", "back", "front"})
        ok = ok && solid(out + "sky_" + face + ".png", 8, 40, 70, 120, 128);
    if (!ok) std::fprintf(stderr, "make_compose_data: could not write into %s\n", out.c_str());
    return ok ? 0 : 1;
}
