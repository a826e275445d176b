// The shadow benchmark scene shared by the engine and its peer, in the script's coordinates
// (x right, y up, z away from the camera): a lit floor and 20 standing tori of 2000
// triangles on a 5 x 4 grid, each casting a stencil shadow from one point light that circles
// above them; a still camera looking down at the grid.
#pragma once

#include <cmath>

namespace shadow_layout {

constexpr int columns = 5, rows = 4;                // 20 casters
constexpr float spacing = 70;                       // between grid points
constexpr float casterHeight = 40;                  // torus centres above the floor
constexpr float casterTilt = 70;                    // degrees about x: the tori stand
constexpr float centreZ = 80;                       // the grid's centre
constexpr float eye[3] = {0, 180, -260};            // camera position
constexpr float pitch = -27.9f;                     // degrees: looks at the grid's centre
constexpr float target[3] = {0, 0, 80};             // the same view as a target point
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 3000;
constexpr float lightHeight = 200, lightRadius = 150;
constexpr float lightStep = 0.02f;                  // radians per frame while moving
constexpr float extrusion = 1000;                   // volume length beyond each silhouette vertex
constexpr float shade[4] = {0, 0, 0, 150 / 255.0f};  // the peer's default shadow colour

// Grid point i on the floor plane.
inline void position(int i, float &x, float &z) {
    x = (i % columns - (columns - 1) / 2.0f) * spacing;
    z = centreZ + (i / columns - (rows - 1) / 2.0f) * spacing;
}

// The light after `step` steps of its circle.
inline void light(int step, float &x, float &y, float &z) {
    const float angle = step * lightStep;
    x = lightRadius * std::cos(angle);
    y = lightHeight;
    z = centreZ + lightRadius * std::sin(angle);
}

}  // namespace shadow_layout
