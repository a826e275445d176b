// The particle benchmark scene shared by the engine and its peer: ten emitters of 1,000
// textured, additive, depth-tested particles in a row before the camera, each born in a box,
// drifting up and fading to black.
#pragma once

namespace particle_layout {

constexpr int emitters = 10;
constexpr int particles = 1000;               // per emitter
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 8000;
constexpr float distance = 150;               // of the row from the camera
constexpr float height = -20;                 // of the birth boxes
constexpr float boxHalf[3] = {5, 1, 5};       // half edges of each birth box
constexpr float halfSize = 2;                 // billboard half-extent (the peer's size is twice it)
constexpr float startColour[3] = {1, 0.6f, 0.2f};

// Centre x of emitter i.
constexpr float emitterX(int i) { return -90 + 20 * i; }

}  // namespace particle_layout
