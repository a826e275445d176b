// Small value types shared by every subsystem.
#pragma once

#include <array>

namespace tessary {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A box by its eight corners, so that it stays one when transformed: 0 (minX, maxY, maxZ),
// 1 (maxX, maxY, maxZ), 2 (maxX, minY, maxZ), 3 (minX, minY, maxZ), then 4..7 the same on
// the minZ face.
struct CornerBox {
    std::array<Vec3, 8> corners{};
};

// Degrees to radians with the engine's own value of pi.
constexpr double degreesToRadians = 3.14159265359 / 180.0;

}  // namespace tessary

#include <cmath>
#include <cstdint>

namespace tessary {

// A float truncated toward zero to a 32-bit integer. Values outside the integer range
// saturate and NaN gives 0, where a plain conversion would be undefined.
inline int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

// A script number read as a switch: on when it truncates to a non-zero integer.
inline bool flag(float value) { return truncateToInt(value) != 0; }

}  // namespace tessary
