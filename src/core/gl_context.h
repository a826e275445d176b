// The main window and its GL context: creation with the default state, projection, fog,
// clear colour and resizing. Main thread.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;

// Window rectangle as the start-up passes it.
struct WindowRect {
    int16_t y, x, height, width;
};

// Opens the window and context, sets the default GL state, detects the extensions, loads the
// font and builds the built-in programs. False on any failure, silently.
bool createWindowAndContext(Engine &engine, const WindowRect *rect);
// Makes no context current, deletes the context and destroys the window.
void releaseContext(Engine &engine);
// Shadows and CSG count in an 8-bit stencil buffer: records whether the context's has that
// many bits, and says once on standard error when it has not.
void checkStencilBuffer(Engine &engine, int stencilBits);

void setProjection(Engine &engine, float nearClip, float farClip, float fov);
bool applyFog(Engine &engine);
void setFogColor(Engine &engine, float r, float g, float b);
void setClearColor(Engine &engine, float r, float g, float b, float a);
// width and height -1: take the client area. aspect 0: width / height.
void resize(Engine &engine, int width, int height, float aspect);

}  // namespace tessary
