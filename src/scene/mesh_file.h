// The engine mesh file ("gfx"): an object's groups and face sets as held in memory, with
// vertex and face normals, light-map corners and texture names. Version 2.0 is written;
// version 1 (no normals) is read and rewritten; both byte orders are read.
// Any thread for parseMeshFile; the others on the main thread (they load textures).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "scene/object.h"

namespace tessary {

// Parses a mesh file from the file's current position to its end. False when the minor
// version is not 0 or the file is truncated or inconsistent (counts larger than the data,
// indices outside their group, more than maxGroupVertices vertices in a group): groups are
// then left empty. major receives the version major; below 2 the normals are zero.
bool parseMeshFile(FILE *file, std::vector<MeshGroup> &groups, int &major);

// Reads the mesh file into the object, loads the face sets' textures and the light maps
// named after the file (lightMapName), and rewrites a version 1 file as version 2.0 with
// computed normals. False when the file cannot
// be read or is rejected; the object then keeps no groups.
bool readMeshFile(cObject &object, const std::string &path);

// Replaces the last three characters of path by "gfx" (unless they are "gfx" in any case)
// and writes the object there as version 2.0, whole or not at all: an old file there stays
// until the new one is complete, and a symbolic link there is not written through (see
// replaceDataFile). False, with a message on standard error, when the file cannot be
// written. Names longer than 255 bytes are cut.
bool writeMeshFile(const cObject &object, std::string &path);
// Writes the object as version 2.0 into an open file; false when a write fails.
bool writeMesh(FILE *file, const cObject &object);

// The light map of face set s of group g of the mesh saved as NAME: "NAME_g_s_lite", the
// baker's file name without its extension (names in the data folder match without regard to
// case). Files written before ran the numbers together, "NAME_gs_lite", where group 1 set 12
// and group 11 set 2 meet; the reader falls back on that name.
std::string lightMapName(const std::string &name, int group, int faceSet);
std::string oldLightMapName(const std::string &name, int group, int faceSet);

}  // namespace tessary
