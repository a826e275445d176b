// Makes the meshes and images of the bundled demo, a courtyard at dusk: the floor, the pool
// with its rim, the brazier, the chrome ball and its pedestal, the torus on its plinth, the
// lamp, the sky box's faces and the textures they wear, as OBJ and PNG files.
// With --bake it makes instead the scene that bakes the courtyard's corner: the corner's
// meshes, the lamp that lights it, the ground and a script that bakes the corner's light maps
// and writes corner.gfx (tools/make_demo_data.sh runs both and copies the baked corner into
// Data/).
// usage: make_demo_data [--bake] OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "images.h"
#include "shapes.h"

using namespace images;
using namespace shapes;

namespace {

// ---- Meshes ----

// The courtyard's floor: a square of side 2 half lying at y = 0, the texture repeated
// `repeats` times along each side.
Mesh ground(double half, int cells, double repeats) {
    return grid(cells, cells, [=](double u, double v) {
        return Vertex{-half + 2 * half * u, 0, half - 2 * half * v, repeats * u, repeats * v};
    });
}

// The pool's rim: four stone kerbs of the given height and width around a square of water of
// side 2 inner, standing on y = 0.
Mesh rim(double inner, double width, double height) {
    const double middle = inner + width / 2, length = inner + width;
    Mesh mesh;
    append(mesh, moved(box(length, height / 2, width / 2), 0, height / 2, middle));
    append(mesh, moved(box(length, height / 2, width / 2), 0, height / 2, -middle));
    append(mesh, moved(box(width / 2, height / 2, inner), middle, height / 2, 0));
    append(mesh, moved(box(width / 2, height / 2, inner), -middle, height / 2, 0));
    return mesh;
}

// ---- The baked corner ----

// The corner, in its own coordinates: a dais 150 wide (x) and 110 deep, 6 high, open towards
// the script's -z (mesh +z), with a wall behind it and one on its left standing on it, 100
// high and 10 thick. Each part is a group of its own (its own texture and light map).
//
// The baker samples the light at the corners of the triangles, looking out along the face's
// normal; a sample exactly where two faces meet sees the other face edge on, so not at all,
// and would light the corner as if it were open. So a face that meets another has a row of
// vertices a unit short of it, whose samples see it: only a strip a unit wide takes the light
// of the samples on the edge itself.
constexpr double daisTop = 6, wallTop = 106, gap = 1;

// Which sides of a face meet another face (u0: at the origin, u1: at the far end of u,
// likewise v).
struct Inset {
    bool u0 = false, u1 = false, v0 = false, v1 = false;
};

// The face origin + a U + b V (a, b in 0..1) facing along U x V, cut into cells of about `cell`
// units and a strip `gap` wide along each side that meets another face; textured in world
// units over `texel` (one texture across).
Mesh face(Axis origin, Axis u, Axis v, double cell, double texel, Inset inset = {}) {
    const double lu = std::hypot(u.x, u.y, u.z), lv = std::hypot(v.x, v.y, v.z);
    auto cuts = [](double length, bool start, bool end) {
        std::vector<double> at{0};
        if (start) at.push_back(gap);
        if (end) at.push_back(length - gap);
        at.push_back(length);
        return at;
    };
    const std::vector<double> us = cuts(lu, inset.u0, inset.u1), vs = cuts(lv, inset.v0, inset.v1);
    // The strips take one cell across and as many along as the main part, so that the blocks
    // meet vertex to vertex.
    auto cells = [&](double length, double strips) {
        return std::max(1, int(std::lround((length - strips * gap) / cell)));
    };
    const int cellsU = cells(lu, inset.u0 + inset.u1), cellsV = cells(lv, inset.v0 + inset.v1);
    auto point = [&](double a, double b) {
        return Axis{origin.x + a / lu * u.x + b / lv * v.x, origin.y + a / lu * u.y + b / lv * v.y,
                    origin.z + a / lu * u.z + b / lv * v.z};
    };
    auto part = [](Axis w, double fraction) { return Axis{w.x * fraction, w.y * fraction, w.z * fraction}; };
    Mesh mesh;
    for (size_t i = 0; i + 1 < us.size(); ++i)
        for (size_t j = 0; j + 1 < vs.size(); ++j) {
            const double a0 = us[i], a1 = us[i + 1], b0 = vs[j], b1 = vs[j + 1];
            Mesh block = plane(point(a0, b0), part(u, (a1 - a0) / lu), part(v, (b1 - b0) / lv),
                               a1 - a0 > gap ? cellsU : 1, b1 - b0 > gap ? cellsV : 1);
            for (Vertex &p : block.vertices) p.s = (a0 + p.s * (a1 - a0)) / texel, p.t = (b0 + p.t * (b1 - b0)) / texel;
            append(mesh, block);
        }
    return mesh;
}

std::vector<Mesh> corner() {
    const double cell = 20;
    Mesh dais, back, left;
    // The dais: its top inside the walls and its four sides.
    append(dais, face({-70, daisTop, 50}, {140, 0, 0}, {0, 0, -100}, cell, 200, {.u0 = true, .v1 = true}));
    append(dais, face({-80, 0, 50}, {150, 0, 0}, {0, daisTop, 0}, cell, 200));
    append(dais, face({70, 0, 50}, {0, 0, -110}, {0, daisTop, 0}, cell, 200));
    append(dais, face({-80, 0, -60}, {0, 0, 110}, {0, daisTop, 0}, cell, 200));
    append(dais, face({70, 0, -60}, {-150, 0, 0}, {0, daisTop, 0}, cell, 200));
    // The back wall: its inside, top, right end and outside.
    append(back, face({-70, daisTop, -50}, {140, 0, 0}, {0, wallTop - daisTop, 0}, cell, 40, {.u0 = true, .v0 = true}));
    append(back, face({-80, wallTop, -50}, {150, 0, 0}, {0, 0, -10}, cell, 40));
    append(back, face({70, daisTop, -50}, {0, 0, -10}, {0, wallTop - daisTop, 0}, cell, 40));
    append(back, face({70, daisTop, -60}, {-150, 0, 0}, {0, wallTop - daisTop, 0}, cell, 40));
    // The left wall: its inside, top, front end and outside.
    append(left, face({-70, daisTop, 50}, {0, 0, -100}, {0, wallTop - daisTop, 0}, cell, 40, {.u1 = true, .v0 = true}));
    append(left, face({-80, wallTop, 50}, {10, 0, 0}, {0, 0, -100}, cell, 40));
    append(left, face({-80, daisTop, 50}, {10, 0, 0}, {0, wallTop - daisTop, 0}, cell, 40));
    append(left, face({-80, daisTop, -60}, {0, 0, 110}, {0, wallTop - daisTop, 0}, cell, 40));
    return {dais, back, left};
}

// The glowing lamp that lights the corner, in the tour and in the bake.
Mesh lamp() { return sphere(16, 24, 12); }

// ---- Images ----

// Warm sandstone flagstones, 8 x 8 to the texture, every other one a shade darker, with thin
// joints and a grain that tiles.
void flagstones(double x, double y, double *rgb) {
    const int i = int(x * 8), j = int(y * 8);
    const double u = x * 8 - i, v = y * 8 - j;
    const double joint = (u < 0.03 || v < 0.03) ? 0.55 : 1.0;
    const double tone = ((i + j) % 2 ? 0.86 : 1.0) * (0.92 + 0.16 * lattice(i, j));
    const double grain = 0.88 + 0.24 * tiledFractal(x, y, 16);
    const double shade = joint * tone * grain;
    rgb[0] = 0.78 * shade;
    rgb[1] = 0.72 * shade;
    rgb[2] = 0.62 * shade;
}

// Copper bands around the torus.
void stripes(double x, double y, double *rgb) {
    const double wave = 0.5 + 0.5 * std::sin(2 * pi * (6 * x + 2 * y));
    rgb[0] = 0.55 + 0.4 * wave;
    rgb[1] = 0.28 + 0.3 * wave;
    rgb[2] = 0.12 + 0.15 * wave;
}

// Pale limestone blocks, two rows of two, staggered.
void limestone(double x, double y, double *rgb) {
    const int row = int(y * 2);
    const double across = x * 2 + (row % 2 ? 0.5 : 0.0), u = across - std::floor(across), v = y * 2 - row;
    const double joint = (u < 0.02 || v < 0.03) ? 0.6 : 1.0;
    const double shade = joint * (0.85 + 0.2 * tiledFractal(x, y, 8));
    rgb[0] = 0.86 * shade;
    rgb[1] = 0.80 * shade;
    rgb[2] = 0.70 * shade;
}

// Off-white plaster with a faint mottle.
void plaster(double x, double y, double *rgb) {
    const double shade = 0.9 + 0.1 * tiledFractal(x, y, 8);
    rgb[0] = 0.92 * shade;
    rgb[1] = 0.88 * shade;
    rgb[2] = 0.80 * shade;
}

// Deep blue-green water with a soft light pattern that tiles.
void water(double x, double y, double *rgb) {
    const double a = 2 * pi * x, b = 2 * pi * y;
    const double light = std::sin(3 * a + 2 * b) + std::sin(-2 * a + 5 * b) + 0.5 * std::sin(7 * a - 3 * b);
    const Colour c = mix(Colour{0.04, 0.16, 0.24}, Colour{0.12, 0.32, 0.40}, 0.5 + 0.1 * light);
    rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
}

// The water's environment map: the dusk sky it reflects, warm in the middle, deep blue at the rim.
void waterSky(double x, double y, double *rgb) {
    const double r = std::min(1.0, 2 * std::hypot(x - 0.5, y - 0.5));
    const Colour c = mix(Colour{0.4, 0.26, 0.16}, Colour{0.04, 0.05, 0.12}, smoothstep(0.0, 0.9, r));
    rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
}

// Dark iron with rust.
void iron(double x, double y, double *rgb) {
    const double rust = tiledFractal(x, y, 8);
    rgb[0] = 0.18 + 0.22 * rust;
    rgb[1] = 0.13 + 0.09 * rust;
    rgb[2] = 0.11;
}

// The lamp's light map, which the glow blurs over the frame: a warm orange, a little brighter
// across its middle.
void lampGlow(double, double y, double *rgb) {
    const double band = 0.8 + 0.2 * std::sin(pi * y);
    rgb[0] = band;
    rgb[1] = 0.55 * band;
    rgb[2] = 0.2 * band;
}

// A lumpy grey puff, thinner towards its rim.
void smoke(double x, double y, double *rgba) {
    const double r = std::min(1.0, 2 * std::hypot(x - 0.5, y - 0.5));
    const double lumps = fractal(5 * x + 3, 5 * y + 11);
    rgba[0] = rgba[1] = rgba[2] = 0.7 + 0.3 * lumps;
    rgba[3] = 0.4 * std::pow(1 - r, 1.5) * (0.3 + 0.7 * lumps);
}

// The sun's direction in world coordinates (the script's z negated): ahead and a little to the
// right of the tour's first view, 25 degrees up; the script's sun light stands this way.
constexpr double sunX = 0.35, sunY = 0.42, sunZ = -0.84;

// A dusk sky: deep blue overhead, orange towards the low sun and violet away from it, clouds
// lit from below, haze under the horizon.
Colour duskSky(double x, double y, double z) {
    const double length = std::sqrt(sunX * sunX + sunY * sunY + sunZ * sunZ);
    const double toward = std::max(0.0, (x * sunX + y * sunY + z * sunZ) / length);
    const double flat = std::hypot(x, z), sunFlat = std::hypot(sunX, sunZ);
    const double around = flat > 0 ? std::max(0.0, (x * sunX + z * sunZ) / (flat * sunFlat)) : 0;  // azimuth only
    const Colour horizon = mix(Colour{0.52, 0.40, 0.55}, Colour{1.0, 0.66, 0.40}, std::pow(around, 3));
    const Colour zenith{0.08, 0.14, 0.34},
        haze = mix(Colour{0.30, 0.22, 0.26}, Colour{0.55, 0.36, 0.26}, std::pow(around, 3));
    Colour c = y >= 0 ? mix(horizon, zenith, std::pow(y, 0.55)) : mix(horizon, haze, std::min(1.0, -6 * y));
    if (y > 0.01) {
        const double cloud = fractal(1.1 * x / y + 4.1, 1.1 * z / y + 9.7);
        const double cover = smoothstep(0.50, 0.72, cloud) * smoothstep(0.02, 0.2, y);
        const Colour lit = mix(Colour{0.32, 0.24, 0.36}, Colour{1.0, 0.62, 0.42}, std::pow(toward, 4));
        c = mix(c, mix(lit, Colour{1.0, 0.8, 0.6}, 0.3 * cloud * toward), 0.85 * cover);
    }
    const double glow = 2.0 * std::pow(toward, 900) + 0.25 * std::pow(toward, 24);
    return {c.r + glow, c.g + 0.8 * glow, c.b + 0.55 * glow};
}

void grey(double, double, double *rgb) { rgb[0] = rgb[1] = rgb[2] = 0.5; }

// ---- Folders ----

bool writeTour(const std::string &folder) {
    bool ok =
        writeObj(folder + "floor.obj", ground(1200, 24, 12)) && writeObj(folder + "torus.obj", torus(30, 10, 48, 24)) &&
        writeObj(folder + "ring.obj", torus(30, 9, 32, 16)) && writeObj(folder + "ball.obj", sphere(22, 40, 20)) &&
        writeObj(folder + "orb.obj", shapes::ball(21, 2)) && writeObj(folder + "pedestal.obj", box(12, 18, 12)) &&
        writeObj(folder + "plinth.obj", box(24, 6, 10)) && writeObj(folder + "brazier.obj", bowl(10, 16, 14, 24)) &&
        writeObj(folder + "pool.obj", surfaceGrid(29, 5.4, 3)) && writeObj(folder + "rim.obj", rim(76, 10, 12)) &&
        writeObj(folder + "lamp.obj", lamp());
    ok = ok && writeImage(folder + "checker.png", 256, flagstones) &&
         writeImage(folder + "stripes.png", 128, stripes) && writeImage(folder + "stone.png", 128, limestone) &&
         writeImage(folder + "plaster.png", 128, plaster) && writeImage(folder + "poolwater.png", 128, water) &&
         writeImage(folder + "watersky.png", 64, waterSky) && writeImage(folder + "iron.png", 64, iron) &&
         writeImage(folder + "lampglow.png", 32, lampGlow) && writeImage(folder + "flame.png", 64, softSpot, 4) &&
         writeImage(folder + "smoke.png", 64, smoke, 4) && writeSkyFaces(folder, "sky", 256, duskSky);
    // The ball's cube map before its first render: its faces' size is the size it renders at.
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back", "_front"})
        ok = ok && writeImage(folder + "ball_CUBEMAP" + face + ".png", 128, grey);
    return ok;
}

// The bake: the corner is lit, so the baker gives it light maps; the lamp standing in it and
// the ground around it are unlit and shine with their own colours, and the background is the
// dusk sky's light from above. One bake: the corner's faces see one another black (their light
// maps are being made), so the light comes from the lamp, the ground and the sky alone, and
// the faces keep texture coordinates of their own.
const char *bakeScript = R"(// Bakes the demo's corner: made by build/tools/make_demo_data --bake; tools/make_demo_data.sh
// runs it and copies corner.gfx and its light maps into Data/. The tour places the lamp where
// it stands here, relative to the corner.
scene color (0.11, 0.1, 0.15);
scene camera (1, 2000, 75);
scene tfilter 1;

plaster = load("plaster");
checker = load("checker");
corner = load("corner");
object corner texture plaster;
object corner mattex (0, 0, checker);
object corner diffuse (1, 1, 1);
object corner lighted 1;
object corner active 1;

lamp = load("lamp");
object lamp diffuse (1, 0.72, 0.4);
object lamp position (30, 22, 18);
object lamp active 1;

ground = load("ground");
object ground diffuse (0.15, 0.12, 0.1);
object ground active 1;

new cRadio;
radio lmsize (256);
radio scrsize (64);
radio polydiv (2);
radio litpower (10);
radio calc;
delete cRadio;
scene stop;
)";

bool writeBake(const std::string &folder) {
    std::ofstream script(folder + "script.txt");
    script << bakeScript;
    script.close();
    return !script.fail() && writeObjGroups(folder + "corner.obj", corner()) && writeObj(folder + "lamp.obj", lamp()) &&
           writeObj(folder + "ground.obj", ground(600, 1, 1)) && writeImage(folder + "plaster.png", 128, plaster) &&
           writeImage(folder + "checker.png", 256, flagstones);
}

}  // namespace

int main(int argc, char **argv) {
    const bool bake = argc == 3 && std::string(argv[1]) == "--bake";
    if (argc != 2 && !bake) {
        std::fprintf(stderr, "usage: make_demo_data [--bake] OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[argc - 1]) + "/";
    const bool ok = bake ? writeBake(folder) : writeTour(folder);
    if (!ok) std::fprintf(stderr, "make_demo_data: could not write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
