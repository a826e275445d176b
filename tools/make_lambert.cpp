// make_lambert: writes the Lambert weighting image lambert.png that the light-map baker lays
// over each sample view with alpha blending. The image is black; its alpha is 1 - w, where
// w = cos(r * pi / 2) falls from 1 at the centre to 0 at the rim of the inscribed disc
// (r: distance from the centre over half the side) and is 0 outside, so that the blend
// leaves every pixel of the view weighted by w: the cosine of its angle from the view axis
// when the disc spans a hemisphere.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "png_file.h"

int main(int argc, char **argv) {
    int side = 128;
    std::string folder = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--size" && i + 1 < argc) side = std::atoi(argv[++i]);
        else if (argument == "--out" && i + 1 < argc) folder = argv[++i];
        else side = 0;
    }
    if (side <= 0) {
        std::fprintf(stderr, "usage: make_lambert [--size PIXELS] [--out FOLDER]\n");
        return 2;
    }
    tessary::Image image{std::vector<uint8_t>(size_t(side) * side * 4, 0), side, side, 4};
    const double half = side / 2.0, quarterTurn = 3.14159265358979 / 2;
    uint8_t *pixel = image.pixels.data();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x, pixel += 4) {
            const double r = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            const double weight = r < 1 ? std::cos(r * quarterTurn) : 0;
            pixel[3] = static_cast<uint8_t>(std::lround(255 * (1 - weight)));
        }
    }
    const std::string path = folder + "/lambert.png";
    const bool saved = tools::savePng(path, image);
    if (!saved) {
        std::fprintf(stderr, "make_lambert: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("lambert.png %d x %d\n", side, side);
    return 0;
}
