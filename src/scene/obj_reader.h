// Wavefront OBJ reader: vertex positions, texture coordinates and triangular faces, split
// into mesh groups by the order of the lines. Any thread for parseObj; readObj on the main
// thread (it fills an object). Reading only: no GL, no messages.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scene/object.h"

namespace tessary {

// Parses OBJ text into groups, each with one face set (ambient white, diffuse and specular
// black, opaque). Faces whose vertices fall outside their group are dropped; a group keeps
// at most maxGroupVertices vertices. Any text is accepted.
void parseObj(const char *text, size_t size, std::vector<MeshGroup> &groups);

// Reads the OBJ file into the object's groups and computes their normals. False only when
// the file cannot be read; the object then keeps no groups.
bool readObj(cObject &object, const std::string &path);

}  // namespace tessary
