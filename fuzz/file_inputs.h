// One input through the image path (decode, conversion, rescale, mipmaps), the ARB program
// loader and the file-level readers of the data folder. Shared by the libFuzzer targets and
// the corpus regression test, so every crash the fuzzer finds stays a test.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "core/engine.h"
#include "resources/font_file.h"
#include "resources/image.h"
#include "resources/image_decode.h"
#include "resources/programs.h"
#include "scene/max3ds_reader.h"
#include "scene/mesh_file.h"
#include "script/parser.h"

namespace tessary::fuzzing {

// Largest side a fuzzed image may declare: keeps one input's pixels within the fuzzer's memory.
constexpr int fuzzedImageSide = 2048;

// Every mipmap level down to 1 x 1, as an upload builds them.
inline void buildMipmaps(const Image &image) {
    std::vector<uint8_t> levels[2];
    const uint8_t *source = image.pixels.data();
    int width = image.width, height = image.height;
    for (int level = 1; width > 1 || height > 1; ++level) {
        halveImage(source, width, height, image.channels, levels[level % 2]);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        source = levels[level % 2].data();
    }
}

// Bytes as an image file: decoded and brought to power-of-two sides as it decodes (the last
// byte picks a size cap), mirrored, flipped and halved down to one pixel.
inline void readImageInput(const uint8_t *data, size_t size) {
    if (size == 0) return;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file) return;
    Image image;
    const int cap = data[size - 1] % 4 == 0 ? 0 : 64 << (data[size - 1] % 4);
    const bool decoded = decodeFittedImage(file, fuzzedImageSide, cap, image);
    std::fclose(file);
    if (!decoded) return;
    mirrorRows(image);
    flipRows(image);
    buildMipmaps(image);
}

// A folder for the files of the file-level targets, made once per process and removed at its end.
inline const std::string &fuzzFolder() {
    static const struct Folder {
        std::string path;
        Folder() {
            char pattern[] = "/tmp/tessary-fuzz-XXXXXX";
            path = std::string(mkdtemp(pattern) ? pattern : "/tmp/tessary-fuzz") + "/";
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

inline void writeFile(const std::string &path, const uint8_t *data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data), long(size));
}

// Bytes as an ARB program file "fuzz.vp": read (size limit, terminating NUL) and classified.
inline void readProgramInput(const uint8_t *data, size_t size) {
    static Engine engine;
    engine.dataFolder = fuzzFolder();
    writeFile(fuzzFolder() + "fuzz.vp", data, size);
    std::string text;
    if (readProgramFile(engine, "fuzz", text) && text.c_str()[text.size()] == '\0') programKind(text);
}

// Bytes as a data file of the kind the first byte picks, read by that kind's file-level
// reader: the image path, the glyph file, the engine mesh file, a 3DS file or the script.
inline void readDataFileInput(const uint8_t *data, size_t size) {
    if (size == 0) return;
    static Engine engine;
    engine.dataFolder = fuzzFolder();
    engine.textureSizeCap = 256;
    const char *names[] = {"fuzz.png", "FONT.fnt", "fuzz.gfx", "fuzz.3ds", "script.txt"};
    const size_t kind = data[0] % 5;
    const std::string path = fuzzFolder() + names[kind];
    writeFile(path, data + 1, size - 1);
    std::vector<uint8_t> bytes;
    switch (kind) {
    case 0: {
        Image image;
        if (readImage(engine, "fuzz", image)) buildMipmaps(image);
        break;
    }
    case 1: {
        std::vector<Glyph> glyphs;
        std::vector<KerningPair> kerning;
        if (readDataFile(path, fontFileLimit, bytes)) readFontFile(bytes.data(), bytes.size(), glyphs, kerning);
        break;
    }
    case 2:
        if (FILE *file = openDataFile(path, meshFileLimit)) {
            std::vector<MeshGroup> groups;
            int major = 0;
            parseMeshFile(file, groups, major);
            std::fclose(file);
        }
        break;
    case 3: {
        std::vector<MeshGroup> groups;
        if (readDataFile(path, meshFileLimit, bytes)) parse3ds(bytes.data(), bytes.size(), groups);
        break;
    }
    default:
        if (FILE *file = openDataFile(path, scriptFileLimit)) {
            parseScript(file);
            std::fclose(file);
        }
        break;
    }
    std::remove(path.c_str());
}

}  // namespace tessary::fuzzing
