// Small meshes for the object and mesh file tests.
#pragma once

#include <vector>

#include "scene/object.h"

namespace tessary::testing {

// A group of the given vertices with one face set of the given triangles, white and opaque.
inline MeshGroup makeGroup(std::vector<Vec3> positions, std::vector<uint16_t> indices) {
    MeshGroup group;
    group.positions = std::move(positions);
    FaceSet set;
    set.allIndices = std::move(indices);
    for (float *colour : {set.ambient, set.diffuse, set.specular}) std::fill_n(colour, 4, 1.0f);
    group.faceSets.push_back(std::move(set));
    completeGroup(group);
    return group;
}

inline void addGroup(cObject &object, MeshGroup group) {
    object.groups.push_back(std::move(group));
    object.groupCount = static_cast<int32_t>(object.groups.size());
}

}  // namespace tessary::testing
