// The still scene of the drawing benchmark, shared by the engine and its peer, in the
// script's coordinates (x right, y up, z away from the camera): 150 textured, lit spheres of
// 3,200 triangles on a grid 10 wide and 15 deep, one point light, and a still camera low
// enough that each row hides part of the row behind it, every sphere inside the view. The
// spheres are made in a scattered order, neither near to far nor far to near.
#pragma once

namespace sphere_layout {

constexpr int columns = 10, rows = 15;              // 150 spheres
constexpr float radius = 32;                        // of sphere.obj (tools/make_sphere_scene)
constexpr float spacing = 70;                       // between grid points
constexpr float centreZ = 900;                      // the grid's centre
constexpr float eye[3] = {0, 250, 0};               // camera position
constexpr float pitch = -15.5f;                     // degrees: looks at the grid's centre
constexpr float target[3] = {0, 0, 900};            // the same view as a target point
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 8000;
constexpr float light[3] = {200, 800, -100};

// The i-th sphere made stands at grid point 97 i mod 150 (97 and 150 share no factor), on the
// plane y = radius: the spheres stand on y = 0.
inline void position(int i, float &x, float &y, float &z) {
    const int point = i * 97 % (columns * rows);
    x = (point % columns - (columns - 1) / 2.0f) * spacing;
    y = radius;
    z = centreZ + (point / columns - (rows - 1) / 2.0f) * spacing;
}

}  // namespace sphere_layout
