// Small OBJ meshes that scene tests write into their data folders.
#pragma once

#include <string>

namespace tessary::testing {

// A square of the given half size in the plane z = depth (mesh coordinates), with texture
// coordinates 0..1, facing +z (towards the camera once placed in front of it), or -z when
// `back`.
inline std::string squareObj(float half, float depth = 0, bool back = false) {
    const std::string h = std::to_string(half), m = std::to_string(-half), z = std::to_string(depth);
    return "v " + m + " " + m + " " + z + "\nv " + h + " " + m + " " + z + "\nv " + h + " " + h + " " + z + "\nv " +
           m + " " + h + " " + z + "\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" +
           (back ? "f 1/1 3/3 2/2\nf 1/1 4/4 3/3\n" : "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
}

}  // namespace tessary::testing
