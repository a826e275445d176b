// Texture loading against the image decode alone, and our decoders against FreeImage's.
// 50 PNG textures of 1024 x 1024 RGB through loadTexture (find, read, decode, mipmaps,
// upload) against decodeImage of the same files, in one run, interleaved; then where the
// difference goes. With FreeImage installed (scripts/bench.sh installs it as a peer), also
// FreeImage_Load of the same PNG files and of 20 JPEG files against ours, and a check that
// both give the same pixels and that our bicubic rescale matches FreeImage_Rescale.
// Medians of ROUNDS rounds (first argument, default 5) after one untimed warm-up round.
// Needs a display.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../tests/resources/test_images.h"
#include "core/engine.h"
#include "core/gl.h"
#include "resources/image.h"
#include "resources/image_decode.h"
#include "resources/texture.h"
#include "median.h"

#ifdef TESSARY_BENCH_FREEIMAGE
#include <FreeImage.h>
#endif

using namespace tessary;

namespace {

constexpr int textureCount = 50;
constexpr int jpegCount = 20;
constexpr int side = 1024;

std::string textureName(int i) { return "bench" + std::to_string(i); }
std::string jpegName(int i) { return "photo" + std::to_string(i); }

// Texture-like content: gradients with fine noise, so that the files compress as real
// textures do rather than as flat colour or pure noise.
Image benchImage(int i, std::mt19937 &random) {
    return testing::makeBitmap(side, side, 24, [&](int x, int y) {
        const unsigned noise = random() & 15;
        return testing::Colour{uint8_t((x / 4 + i * 5 + noise) & 255), uint8_t((y / 4 + noise) & 255),
                               uint8_t(((x + y) / 8 + noise / 2) & 255), 255};
    });
}

void writeFiles(const std::string &folder) {
    std::mt19937 random(1);
    for (int i = 0; i < textureCount; ++i)
        testing::saveBitmap(benchImage(i, random), folder + textureName(i) + ".png");
    for (int i = 0; i < jpegCount; ++i)
        testing::saveBitmap(benchImage(i, random), folder + jpegName(i) + ".jpg", testing::ImageFile::jpeg);
}

bool decodeFile(const std::string &path, Image &image) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool decoded = decodeImage(file, maxImageSide, image);
    std::fclose(file);
    return decoded;
}

double millisecondsOf(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Uploads each image into a fresh texture with the given filter mode (or GLU's mipmap
// builder), waits for GL, and deletes the textures again.
void uploadAll(Engine &engine, const std::vector<Image> &images, int mode, bool glu) {
    std::vector<GLuint> names(images.size());
    glGenTextures(GLsizei(names.size()), names.data());
    for (size_t i = 0; i < images.size(); ++i) {
        glBindTexture(GL_TEXTURE_2D, names[i]);
        const Image &image = images[i];
        if (glu) {
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE,
                              image.pixels.data());
        } else {
            setTextureFilter(engine, mode);
            uploadTexture(engine, image.pixels.data(), 3, GL_RGB, image.width, image.height, GL_TEXTURE_2D);
        }
    }
    glFinish();
    glDeleteTextures(GLsizei(names.size()), names.data());
}

#ifdef TESSARY_BENCH_FREEIMAGE
// A FreeImage bitmap of 24 bits as our bottom-row-first RGB image.
Image fromBitmap(FIBITMAP *bitmap) {
    const int width = int(FreeImage_GetWidth(bitmap)), height = int(FreeImage_GetHeight(bitmap));
    Image image{std::vector<uint8_t>(size_t(width) * height * 3), width, height, 3};
    for (int y = 0; y < height; ++y) {
        const BYTE *source = FreeImage_GetScanLine(bitmap, y);
        uint8_t *target = &image.pixels[size_t(y) * width * 3];
        for (int x = 0; x < width; ++x, source += 3, target += 3) {
            target[0] = source[FI_RGBA_RED];
            target[1] = source[FI_RGBA_GREEN];
            target[2] = source[FI_RGBA_BLUE];
        }
    }
    return image;
}

// The largest byte difference between two images and how many bytes differ.
void compare(const char *what, const Image &ours, const Image &theirs) {
    if (ours.pixels.size() != theirs.pixels.size()) {
        std::printf("  %-44s sizes differ (%dx%d against %dx%d)\n", what, ours.width, ours.height, theirs.width,
                    theirs.height);
        return;
    }
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        const int difference = std::abs(int(ours.pixels[i]) - int(theirs.pixels[i]));
        worst = std::max(worst, difference);
        differing += difference != 0;
    }
    std::printf("  %-44s %zu of %zu bytes differ, by at most %d\n", what, differing, ours.pixels.size(), worst);
}

// Our decoders and rescale against FreeImage's on the benchmark's files, once, untimed.
void comparePixels(const std::string &folder) {
    std::printf("\nsame pixels as FreeImage:\n");
    for (const std::string &file : {textureName(0) + ".png", jpegName(0) + ".jpg"}) {
        const std::string path = folder + file;
        Image ours;
        decodeFile(path, ours);
        FIBITMAP *bitmap = FreeImage_Load(FreeImage_GetFileType(path.c_str()), path.c_str(), 0);
        compare(("decode " + file).c_str(), ours, fromBitmap(bitmap));
        // Sizes that shrink, grow, and do both, as loading makes sides powers of two.
        const std::pair<int, int> sizes[] = {{512, 256}, {64, 64}, {2048, 512}, {1000, 700}};
        for (const auto &[width, height] : sizes) {
            Image rescaled;
            rescaleImage(ours, width, height, rescaled);
            FIBITMAP *theirs = FreeImage_Rescale(bitmap, width, height, FILTER_BICUBIC);
            const std::string what = "rescale " + file + " to " + std::to_string(width) + "x" + std::to_string(height);
            compare(what.c_str(), rescaled, fromBitmap(theirs));
            FreeImage_Unload(theirs);
        }
        FreeImage_Unload(bitmap);
    }
}
#endif

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char pattern[] = "/tmp/tessary-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/";
    std::printf("writing %d PNG and %d JPEG files of %d x %d RGB...\n", textureCount, jpegCount, side, side);
    writeFiles(folder);

    RunOptions options;
    options.batch = true;
    options.dataFolder = folder;
    if (!startup(options)) {
        std::fprintf(stderr, "texture_load_bench: no GL window (run under an X server)\n");
        return 1;
    }
    Engine &e = *engine;

    // Each step once per round, in this order (interleaved), after an untimed warm-up.
    std::vector<Image> images(textureCount);
    Image scratch;
    const std::string decodePng = "decode PNG (decodeImage)", decodeJpeg = "decode JPEG (decodeImage)";
    const std::string load = "loadTexture (start-up filter mode 6)";
    std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {decodePng, [&] { for (int i = 0; i < textureCount; ++i) decodeFile(folder + textureName(i) + ".png", scratch); }},
        {load,
         [&] {
             setTextureFilter(e, 6);
             for (int i = 0; i < textureCount; ++i) loadTexture(e, textureName(i), GL_REPEAT);
             glFinish();
         }},
        {"readImage (find, decode, fit)",
         [&] { for (int i = 0; i < textureCount; ++i) readImage(e, textureName(i), images[i]); }},
        {"upload without mipmaps (mode 1)", [&] { uploadAll(e, images, 1, false); }},
        {"upload with mipmaps (mode 6)", [&] { uploadAll(e, images, 6, false); }},
        {"upload through gluBuild2DMipmaps", [&] { uploadAll(e, images, 6, true); }},
        {decodeJpeg, [&] { for (int i = 0; i < jpegCount; ++i) decodeFile(folder + jpegName(i) + ".jpg", scratch); }},
    };
#ifdef TESSARY_BENCH_FREEIMAGE
    const std::string peerPng = "decode PNG (FreeImage_Load)", peerJpeg = "decode JPEG (FreeImage_Load)";
    steps.insert(steps.begin() + 1, {peerPng, [&] {
        for (int i = 0; i < textureCount; ++i)
            FreeImage_Unload(FreeImage_Load(FIF_PNG, (folder + textureName(i) + ".png").c_str(), 0));
    }});
    steps.push_back({peerJpeg, [&] {
        for (int i = 0; i < jpegCount; ++i)
            FreeImage_Unload(FreeImage_Load(FIF_JPEG, (folder + jpegName(i) + ".jpg").c_str(), 0));
    }});
#endif
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round <= rounds; ++round) {
        for (const auto &[name, work] : steps) {
            const double ms = millisecondsOf(work);
            if (round > 0) times[name].push_back(ms);
        }
        // The loaded textures go before the next round, untimed, so that it loads them again.
        freeAllTextures(e);
    }

    std::printf("\n%d PNG textures and %d JPEG files of %d x %d RGB, medians of %d rounds (ms for all):\n",
                textureCount, jpegCount, side, side, rounds);
    std::map<std::string, double> ms;
    for (const auto &[name, work] : steps) {
        ms[name] = bench::median(times[name]);
        std::printf("  %-40s %8.1f\n", name.c_str(), ms[name]);
    }
    const double plain = ms["upload without mipmaps (mode 1)"], mipmapped = ms["upload with mipmaps (mode 6)"];
    const double glu = ms["upload through gluBuild2DMipmaps"];
    std::printf("\nloadTexture / decode alone: %.2f (target at most 1.3)\n", ms[load] / ms[decodePng]);
    std::printf("where the rest goes: upload %.1f ms, mipmaps %.1f ms "
                "(rescale: none, the images are powers of two)\n",
                plain, mipmapped - plain);
    std::printf("mipmap build: ours %.1f ms, gluBuild2DMipmaps %.1f ms (%.1fx)\n", mipmapped - plain, glu - plain,
                (glu - plain) / std::max(mipmapped - plain, 0.001));
#ifdef TESSARY_BENCH_FREEIMAGE
    std::printf("decode against FreeImage_Load (target at most 1.0): PNG %.2f, JPEG %.2f\n",
                ms[decodePng] / ms[peerPng], ms[decodeJpeg] / ms[peerJpeg]);
    comparePixels(folder);
#else
    std::printf("(FreeImage not installed: no decode comparison; scripts/bench.sh installs it)\n");
#endif

    shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
