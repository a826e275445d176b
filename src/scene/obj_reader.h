// Wavefront OBJ reader: positions, texture coordinates, normals, faces of every form
// (polygons as fans), groups (o, g) and materials (usemtl, from mtllib libraries in the data
// folder). Any thread for parseObj and applyMaterials; readObj on the main thread (it fills
// an object and loads textures). Reading only: no GL, no messages.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene/obj_materials.h"
#include "scene/object.h"

namespace tessary {

// An OBJ file read into groups, before its material libraries, textures and normals.
struct ObjMesh {
    std::vector<MeshGroup> groups;               // one face set per material each group uses
    std::vector<int> setMaterials;               // per face set, groups in order: material number, -1 none
    std::vector<std::vector<Vec3>> fileNormals;  // per group: the file's vertex normals, empty when computed
    std::unordered_map<std::string, int> materialNumbers;  // usemtl names
    std::vector<std::string> libraries;          // mtllib file names, each once, in file order
};

// Parses OBJ text. Numbers count across the whole text (negative ones back from the last
// line read); a face with a position number outside the positions read so far is dropped,
// a texture or normal number outside its list is ignored. A group starts at "o" and "g"
// (once the current one has faces) and at a vertex line after faces; a group keeps at most
// maxGroupVertices vertices and goes on in a new group when it would need more. Face sets
// have the colours of an OBJ without materials (ambient white, diffuse and specular black)
// until applyMaterials. Any text is accepted.
void parseObj(const char *text, size_t size, ObjMesh &mesh);

// Gives every face set the colours, opacity (as diffuse, ambient and specular alpha) and
// texture name of its material; sets of a material no library defined keep their colours.
// materials is indexed by material number.
void applyMaterials(ObjMesh &mesh, const std::vector<ObjMaterial> &materials);

// Reads the OBJ file and its material libraries (found by name in the engine's data folder)
// into the object's groups, loads the face sets' textures, marks sets with an opacity below
// 1 transparent, and computes normals where the file gives none for some corner of a group.
// False only when the file cannot be read; the object then keeps no groups.
bool readObj(cObject &object, const std::string &path);

}  // namespace tessary
