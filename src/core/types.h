// Small value types shared by every subsystem.
#pragma once

namespace tessary {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// Degrees to radians with the engine's own value of pi.
constexpr double degreesToRadians = 3.14159265359 / 180.0;

}  // namespace tessary
