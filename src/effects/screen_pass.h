// What the screen post effects (blur, glow, bloom) share: passes drawn in screen space, the
// screen quad, the two-direction blur, their textures and the scene drawn again into a
// texture. Main thread, GL context current. Owns nothing: the textures belong to the texture
// table and the effects hold their indices (0: not created yet).
#pragma once

#include <cstdint>

#include "core/gl.h"
#include "effects/offscreen.h"

namespace tessary {

struct Engine;

// Multisampling off for the duration of an effect's pass, when the engine uses it.
void beginEffectPass(const Engine &engine);
void endEffectPass(const Engine &engine);

// A pass drawn in screen space: both matrices saved and set to identities, so that a quad
// from (-1, -1) to (1, 1) covers the viewport. A pass drawn over the finished frame
// (overWholeWindow) also gives a stereo frame the whole window as its viewport.
struct ScreenPass {
    GLint savedViewport[4] = {};
    bool viewportChanged = false;
};
ScreenPass beginScreenPass(const Engine &engine, bool overWholeWindow);
void endScreenPass(const ScreenPass &pass);

// The quad with corners (-x, y), (x, y), (x, -y), (-x, -y), clockwise on screen, and texture
// coordinates (0, t), (s, t), (s, 0), (0, 0) at them.
void drawScreenQuad(float x, float y, float s, float t);
// The full quad: the whole viewport showing the whole texture.
inline void drawFullQuad() { drawScreenQuad(1, 1, 1, 1); }

// True while the window has an area that the effects can read and draw.
bool windowHasArea(const Engine &engine);
// The GL name of a loaded texture-table entry, 0 for any other index.
GLuint textureName(const Engine &engine, int index);

// The glow's and the bloom's texture: created square with a power-of-two side from 64 to
// 4096 (side rounded down, raised to 64), and rebuilt by createRenderTarget as large as the
// window allows once it is wider or taller than the window. False while no texture can
// serve: the table is full, or the window is smaller than the smallest texture.
bool ensureEffectTexture(Engine &engine, int32_t &texture, int32_t side);
// The blur's and the bloom's capture of the frame: a texture at least as large as the
// window, each side a power of two, made again when the window outgrows it. False when the
// window is larger than the largest texture, or the table is full: the effect switches off.
bool ensureCaptureTexture(Engine &engine, int32_t &texture, GLint wrap);
// Copies the lower-left width x height pixels of the frame buffer into the texture's
// lower-left corner, never past the texture's size.
void copyFrameInto(const Engine &engine, int texture, int width, int height);

// Where the glow's and the bloom's passes draw. Through a framebuffer object where the
// driver has them, with a scratch texture of the effect texture's size, so that no pass reads
// the texture it draws into and nothing is copied; else (scratch 0) in the back buffer, each
// pass copied into its texture. Owns the scratch texture; freed with the context current.
struct EffectTarget {
    EffectTarget() = default;
    ~EffectTarget();
    EffectTarget(const EffectTarget &) = delete;
    EffectTarget &operator=(const EffectTarget &) = delete;

    Offscreen offscreen;
    GLuint scratch = 0;
    int side = 0;         // the effect texture's side when the target was made
    GLuint texture = 0;  // and its GL name
};
// Makes the target fit the effect texture (an index in the texture table), once and again
// when the texture is made anew.
void prepareEffectTarget(Engine &engine, EffectTarget &target, int texture);

// The scene drawn again into the texture with GL name `into` (the glow and bloom pre-passes):
// the window shrinks to the target's side, the views of the frame (both stereo eyes in the
// texture's halves) are drawn by drawView with their view transform loaded, over the sky's
// colour (skyBehind) or black. The window size comes back; its projection and viewport stay
// the texture's until resizeToWindow.
void renderSceneInto(Engine &engine, const EffectTarget &target, GLuint into, void (*drawView)(Engine &),
                     bool skyBehind);
// Projection and viewport of the window again after renderSceneInto.
void resizeToWindow(Engine &engine);

// Blurs texture T (an index) along x, then along y: `samples` copies of T, `offset`
// half-texels apart, each added with alpha `weight` onto black, through the target's scratch
// texture (or copied back into T after each direction). Expects a screen pass whose viewport
// has T's size; leaves blending off and the depth test on.
void blurPasses(Engine &engine, const EffectTarget &target, int texture, int32_t samples, int32_t offset,
                float weight);
// Bloom's bright pass: 2 x (texel - threshold) of the source texture (a GL name), whose
// lower-left s x t part fills the viewport, drawn into the destination texture (an index).
// Expects a screen pass whose viewport has the destination's size.
void brightPass(Engine &engine, const EffectTarget &target, const float threshold[4], GLuint source, float s,
                float t, int destination);
// Adds the texture over the whole finished frame (the glow and bloom composites).
void addOverFrame(Engine &engine, int texture);

}  // namespace tessary
