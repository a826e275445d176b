// cLight: one of the eight GL lights.
// Main thread. Owned by the object table's cLight range.
#pragma once

namespace tessary {

struct cLight {
    bool active = false;
};

}  // namespace tessary
