// Texture loading against the image decode alone: 50 PNG textures of 1024 x 1024 RGB
// through loadTexture (find, read, convert, mipmaps, upload) against FreeImage_Load of the
// same files, in one run, interleaved; then where the difference goes. Medians of ROUNDS
// rounds (first argument, default 5) after one untimed warm-up round. Needs a display.
#include <FreeImage.h>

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

#include "core/engine.h"
#include "core/gl.h"
#include "resources/image.h"
#include "resources/texture.h"

using namespace tessary;

namespace {

constexpr int textureCount = 50;
constexpr int side = 1024;

std::string textureName(int i) { return "bench" + std::to_string(i); }

// Texture-like content: gradients with fine noise, so that the PNG compresses as real
// textures do rather than as flat colour or pure noise.
void writeTextures(const std::string &folder) {
    std::mt19937 random(1);
    for (int i = 0; i < textureCount; ++i) {
        FIBITMAP *bitmap = FreeImage_Allocate(side, side, 24);
        for (int y = 0; y < side; ++y) {
            BYTE *pixel = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < side; ++x, pixel += 3) {
                const unsigned noise = random() & 15;
                pixel[FI_RGBA_RED] = BYTE((x / 4 + i * 5 + noise) & 255);
                pixel[FI_RGBA_GREEN] = BYTE((y / 4 + noise) & 255);
                pixel[FI_RGBA_BLUE] = BYTE(((x + y) / 8 + noise / 2) & 255);
            }
        }
        FreeImage_Save(FIF_PNG, bitmap, (folder + textureName(i) + ".png").c_str(), 0);
        FreeImage_Unload(bitmap);
    }
}

double millisecondsOf(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char pattern[] = "/tmp/tessary-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/";
    FreeImage_Initialise(FALSE);
    std::printf("writing %d PNG textures of %d x %d RGB...\n", textureCount, side, side);
    writeTextures(folder);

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
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"decode only (FreeImage_Load)",
         [&] {
             for (int i = 0; i < textureCount; ++i)
                 FreeImage_Unload(FreeImage_Load(FIF_PNG, (folder + textureName(i) + ".png").c_str(), 0));
         }},
        {"loadTexture (start-up filter mode 6)",
         [&] {
             setTextureFilter(e, 6);
             for (int i = 0; i < textureCount; ++i) loadTexture(e, textureName(i), GL_REPEAT);
             glFinish();
         }},
        {"readImage (decode, convert, pack)",
         [&] {
             for (int i = 0; i < textureCount; ++i) readImage(e, textureName(i), images[i]);
         }},
        {"upload without mipmaps (mode 1)", [&] { uploadAll(e, images, 1, false); }},
        {"upload with mipmaps (mode 6)", [&] { uploadAll(e, images, 6, false); }},
        {"upload through gluBuild2DMipmaps", [&] { uploadAll(e, images, 6, true); }},
    };
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round <= rounds; ++round) {
        for (const auto &[name, work] : steps) {
            const double ms = millisecondsOf(work);
            if (round > 0) times[name].push_back(ms);
        }
        // The loaded textures go before the next round, untimed, so that it loads them again.
        freeAllTextures(e);
    }

    std::printf("\n%d textures of %d x %d RGB, medians of %d rounds (ms for all %d):\n", textureCount, side, side,
                rounds, textureCount);
    for (const auto &[name, work] : steps) std::printf("  %-40s %8.1f\n", name.c_str(), median(times[name]));
    const double decode = median(times[steps[0].first]), load = median(times[steps[1].first]);
    const double read = median(times[steps[2].first]), plain = median(times[steps[3].first]);
    const double mipmapped = median(times[steps[4].first]), glu = median(times[steps[5].first]);
    std::printf("\nloadTexture / decode only: %.2f (target at most 1.5)\n", load / decode);
    std::printf("where the rest goes: conversion and packing %.1f ms, upload %.1f ms, mipmaps %.1f ms "
                "(rescale: none, the images are powers of two)\n",
                read - decode, plain, mipmapped - plain);
    std::printf("mipmap build: ours %.1f ms, gluBuild2DMipmaps %.1f ms (%.1fx)\n", mipmapped - plain, glu - plain,
                (glu - plain) / std::max(mipmapped - plain, 0.001));

    shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
