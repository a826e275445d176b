// The benchmark scene shared by the engine and its peer: 150 textured, lit copies of one
// mesh on a grid around the camera, two point lights, and a camera that turns every frame.
#pragma once

#include <cmath>

namespace scene_layout {

constexpr int columns = 15, rows = 10;              // 150 objects
constexpr float spacing = 120;                      // between grid points
constexpr float eyeHeight = 40;                     // the camera stands at (0, 40, 0)
constexpr float yawStep = 0.6f;                     // degrees per frame
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 8000;
constexpr float lights[2][3] = {{300, 300, 300}, {-300, 200, -300}};

// Grid point i, centred on the origin, on the ground plane y = 0.
inline void position(int i, float &x, float &z) {
    x = (i % columns - (columns - 1) / 2.0f) * spacing;
    z = (i / columns - (rows - 1) / 2.0f) * spacing;
}

}  // namespace scene_layout
