// The frame loop and the fixed render order of every frame. Main thread.
#pragma once

namespace tessary {

struct Engine;

// The message loop: one window message or one frame step per pass, while `running`.
void runLoop(Engine &engine);
// Start of every idle pass; true when a frame is due and the back buffer is cleared.
bool prepareFrame(Engine &engine);
// View transform, opaque pass, transparent pass.
void drawScene(Engine &engine);
// The view's opaque pass: lights, sky box, objects, shadows, CSG, transparent objects.
// Expects the view transform loaded; leaves the client arrays and 2D texturing on.
void drawOpaquePass(Engine &engine);
// The view's transparent pass: flares and particles, additive, without depth writes.
void drawTransparentPass(Engine &engine);
// Post effects, overlays, swap, statistics, pacing.
void finishFrame(Engine &engine);
// The idle pass in stereo: right view, left view, one finish.
void drawStereoFrame(Engine &engine);
// Loads the camera's view transform as the modelview; a stereo eye is moved sideways by
// eyeOffset and turned by eyeAngle degrees about y.
void loadViewTransform(const Engine &engine, float eyeOffset, float eyeAngle);

}  // namespace tessary
