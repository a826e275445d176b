// The particle benchmark scene shared by the engine and its peer: 32 emitters of 1,000
// textured, additive, depth-tested particles in four rows of eight before the camera, each
// born in a box, drifting up and fading to black.
#pragma once

namespace particle_layout {

constexpr int emitters = 32, columns = 8;
constexpr int particles = 1000;               // per emitter
constexpr int windowWidth = 1200, windowHeight = 800;
constexpr float fov = 60, nearClip = 1, farClip = 8000;
constexpr float distance = 150;               // of the rows from the camera
constexpr float boxHalf[3] = {5, 1, 5};       // half edges of each birth box
constexpr float halfSize = 1;                 // billboard half-extent (the peer's size is twice it)
constexpr float startColour[3] = {1, 0.6f, 0.2f};

// Centre x and y of emitter i's birth box.
constexpr float emitterX(int i) { return -87.5f + 25 * (i % columns); }
constexpr float emitterY(int i) { return -50 + 30 * (i / columns); }

}  // namespace particle_layout
