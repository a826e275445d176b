// One input through a mesh reader and then through the derived data that follows its
// indices (boxes, normals, tangent frames), or through the font's glyph file reader. Shared by
// the libFuzzer targets and the corpus regression test, so every crash the fuzzer finds stays
// a test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The bytes before the first NUL are the OBJ text; those after it stand for the material
// library that its mtllib lines name.
inline void readObjInput(const uint8_t *data, size_t size) {
    const char *text = reinterpret_cast<const char *>(data);
    const char *nul = static_cast<const char *>(std::memchr(text, 0, size));
    const size_t objSize = nul ? static_cast<size_t>(nul - text) : size;
    ObjMesh mesh;
    parseObj(text, objSize, mesh);
    std::vector<ObjMaterial> materials(mesh.materialNumbers.size());
    if (nul) readMaterialLibrary(nul + 1, size - objSize - 1, mesh.materialNumbers, materials);
    applyMaterials(mesh, materials);
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        const size_t normals = mesh.fileNormals[g].size();
        if (normals != 0 && normals != mesh.groups[g].positions.size()) std::abort();
    }
    deriveMeshData(mesh.groups);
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
