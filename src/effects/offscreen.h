// A framebuffer object with a depth and stencil buffer, through which an off-screen pass (a
// render to texture, the glow's and the bloom's passes) draws straight into a texture of its
// own instead of drawing in the back buffer and copying. Main thread, GL context current.
// Owns its framebuffer and buffer; freed with the context current.
#pragma once

#include "core/gl.h"

namespace tessary {

struct Engine;

struct Offscreen {
    Offscreen() = default;
    ~Offscreen();
    Offscreen(const Offscreen &) = delete;
    Offscreen &operator=(const Offscreen &) = delete;

    GLuint framebuffer = 0, depthStencil = 0;
    int width = 0, height = 0;  // of the depth and stencil buffer
    bool refused = false;       // the driver would not complete one: the back buffer serves
};

// Readies the framebuffer for pictures of width x height, made once and again when the size
// changes. False where the driver has no framebuffer objects or refused one: the caller draws
// in the back buffer.
bool prepareOffscreen(const Engine &engine, Offscreen &offscreen, int width, int height);

// Draws from now on into level 0 of `texture` (textureTarget: GL_TEXTURE_2D or a cube face),
// until endOffscreen gives the window its drawing back.
void beginOffscreen(const Offscreen &offscreen, GLenum textureTarget, GLuint texture);
void endOffscreen();

}  // namespace tessary
