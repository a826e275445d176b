// One input through a mesh reader and then through the derived data that follows its
// indices (boxes, normals, tangent frames), or through the font's glyph file reader. Shared by
// the libFuzzer targets and the corpus regression test, so every crash the fuzzer finds stays
// a test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/engine.h"
#include "resources/font_file.h"
#include "scene/max3ds_reader.h"
#include "scene/mesh_file.h"
#include "scene/obj_reader.h"
#include "scene/object.h"

namespace tessary::fuzzing {

inline void deriveMeshData(std::vector<MeshGroup> &groups) {
    static Engine engine;
    engine.dot3Specular = true;
    cObject object(engine);
    object.usesNormalMaps = true;
    installGroups(object, std::move(groups));
    computeBoxes(object);
    rebuildMatrix(object);
    computeNormals(object);
}

inline void readObjInput(const uint8_t *data, size_t size) {
    std::vector<MeshGroup> groups;
    parseObj(reinterpret_cast<const char *>(data), size, groups);
    deriveMeshData(groups);
}

inline void read3dsInput(const uint8_t *data, size_t size) {
    std::vector<MeshGroup> groups;
    if (parse3ds(data, size, groups)) deriveMeshData(groups);
}

inline void readMeshFileInput(const uint8_t *data, size_t size) {
    if (size == 0) return;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file) return;
    std::vector<MeshGroup> groups;
    int major = 0;
    const bool ok = parseMeshFile(file, groups, major);
    std::fclose(file);
    if (ok) deriveMeshData(groups);
}

inline void readFontFileInput(const uint8_t *data, size_t size) {
    std::vector<Glyph> glyphs;
    std::vector<KerningPair> kerning;
    readFontFile(data, size, glyphs, kerning);
}

}  // namespace tessary::fuzzing
