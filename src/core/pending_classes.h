// Records of the scene classes whose subsystems are still to be built. Each holds only the
// active flag that the generic delete and status commands read; the class's own module
// replaces its record here when it lands.
#pragma once

namespace tessary {

struct cShadow {
    bool active = false;
};
struct cCSG {
    bool active = false;
};

}  // namespace tessary
