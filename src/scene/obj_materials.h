// Wavefront material libraries (the "mtl" files an OBJ file names with mtllib): the colours,
// opacity and base texture of each material. Any thread. Reading only: no GL, no files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessary {

struct ObjMaterial {
    bool defined = false;                  // a library defined it (newmtl)
    float ambient[3] = {0.2f, 0.2f, 0.2f};  // Ka
    float diffuse[3] = {0.8f, 0.8f, 0.8f};  // Kd
    float specular[3] = {0, 0, 0};         // Ks
    float opacity = 1;                     // d, or 1 - Tr; 0 .. 1
    std::string texture;                   // map_Kd as a texture name: no folders, no extension
};

// Reads a material library. Only the materials named in wanted (name to number) are kept,
// in materials[number]; a later definition of a name replaces an earlier one. Unknown
// statements and malformed values are skipped.
void readMaterialLibrary(const char *text, size_t size, const std::unordered_map<std::string, int> &wanted,
                         std::vector<ObjMaterial> &materials);

// A file name as the engine's texture names work: the part after the last folder separator
// ('/' or '\'), without its extension.
std::string textureNameOf(std::string_view fileName);

}  // namespace tessary
