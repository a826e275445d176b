// 3D Studio (3DS) chunk reader: every triangle mesh becomes a mesh group, every material
// group of a mesh a face set with the material's colours, opacity and texture name, and
// the faces of no material group a face set without a material.
// Any thread for parse3ds; read3ds on the main thread (it loads textures). No GL in the
// parser, no messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/object.h"

namespace tessary {

// Parses a 3DS file image. False when the first chunk is not the main chunk (0x4D4D);
// groups are then left empty. Chunk lengths that reach outside their parent are cut to it;
// counts larger than their chunk are cut to the data present; faces whose vertices lie
// outside the mesh, and face numbers outside the face list, are dropped.
bool parse3ds(const uint8_t *data, size_t size, std::vector<MeshGroup> &groups);

// Reads the 3DS file into the object: groups, textures of the face sets, normals. False
// when the file cannot be read or is not a 3DS file; the object then keeps no groups.
bool read3ds(cObject &object, const std::string &path);

}  // namespace tessary
