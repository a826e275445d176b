// The still scene of the drawing benchmark, shared by the engine and its peer, in the
// script's coordinates (x right, y up, z away from the camera): 150 textured, lit spheres of
// 3,200 triangles on a 15 x 10 grid, one point light above them, and a still camera that
// looks down at the grid and sees every sphere whole.
#pragma once

namespace sphere_layout {

constexpr int columns = 15, rows = 10;              // 150 spheres
constexpr float radius = 32;                        // of sphere.obj (tools/make_sphere_scene)
constexpr float spacing = 70;                       // between grid points
constexpr float centreZ = 760;                      // the grid's centre
constexpr float eye[3] = {0, 540, 0};               // camera position
constexpr float pitch = -35.4f;                     // degrees: looks at the grid's centre
constexpr float target[3] = {0, 0, 760};            // the same view as a target point
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 8000;
constexpr float light[3] = {200, 800, -100};

// Grid point i on the plane y = radius: the spheres stand on y = 0.
inline void position(int i, float &x, float &y, float &z) {
    x = (i % columns - (columns - 1) / 2.0f) * spacing;
    y = radius;
    z = centreZ + (i / columns - (rows - 1) / 2.0f) * spacing;
}

}  // namespace sphere_layout
