// The frame loop: message handling, per-frame updates and the render order. Main thread.
#include "core/frame_loop.h"

#include "core/class_row.h"
#include "core/clock.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/fade.h"
#include "core/frame_pacing.h"
#include "core/frustum.h"
#include "core/gl.h"
#include "core/input.h"
#include "core/scene_watch.h"
#include "platform/platform.h"
#include "resources/font.h"
#include "resources/frame_recording.h"
#include "script/runner.h"

namespace tessary {

// Expects the view transform loaded. Leaves the client arrays and 2D texturing on.
void drawOpaquePass(Engine &e) {
    drawClasses(e, RenderPass::lights);
    drawClasses(e, RenderPass::sky);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Shadows and CSG need objects to fall on.
    if (e.table.objects.count == 0) return;
    // The combinations work out their surfaces on the empty depth buffer, then stand in it
    // as opaque objects do.
    drawClasses(e, RenderPass::combinations);
    drawClasses(e, RenderPass::opaque);
    drawClasses(e, RenderPass::shadows);
    drawClasses(e, RenderPass::transparentSets);
}

// Additive, depth-tested, no depth writes. Leaves depth writes on, blending and alpha test off.
void drawTransparentPass(Engine &e) {
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    if (e.alphaRef != 0) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, e.alphaRef);
    }
    extractFrustum(e);
    drawClasses(e, RenderPass::additive);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

namespace {

// Text drawn by draw in a 2D pass in window pixels whose y axis grows downwards.
void drawTextOverlay(Engine &e, void (*draw)(Engine &)) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, e.windowWidth, e.windowHeight, 0, -1, 1);
        draw(e);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Debug boxes, labels and paths drawn over the scene without depth.
void drawGeometryOverlay(Engine &e) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
        drawClasses(e, RenderPass::geometryOverlay);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// One stereo view: the camera transform with the eye moved sideways and turned.
void drawStereoView(Engine &e, int viewportX, int halfWidth, float eyeOffset, float eyeAngle) {
    glViewport(viewportX, 0, halfWidth, e.windowHeight);
    loadViewTransform(e, eyeOffset, eyeAngle);
    glGetIntegerv(GL_VIEWPORT, e.viewport);
    drawScene(e);
}

// The mono frame draws into the whole window, and picking unprojects through it.
void useWholeWindow(Engine &e) {
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    e.viewport[0] = e.viewport[1] = 0;
    e.viewport[2] = e.windowWidth;
    e.viewport[3] = e.windowHeight;
}

}  // namespace

void loadViewTransform(const Engine &e, float eyeOffset, float eyeAngle) {
    glLoadIdentity();
    glScalef(e.cameraScale.x, e.cameraScale.y, e.cameraScale.z);
    glRotatef(e.cameraRotation.x, 1, 0, 0);
    glRotatef(e.cameraRotation.y, 0, 1, 0);
    glRotatef(e.cameraRotation.z, 0, 0, 1);
    glTranslatef(e.cameraTranslation.x + eyeOffset, e.cameraTranslation.y, e.cameraTranslation.z);
    if (eyeAngle != 0) glRotatef(eyeAngle, 0, 1, 0);
}

void runLoop(Engine &e) {
    while (e.running) {
        platform::Message message;
        if (platform::peekMessage(message)) {
            if (message.type == platform::MessageType::quit) return;
            windowProcedure(e, message);
        } else if (e.stereo) {
            drawStereoFrame(e);
        } else {
            useWholeWindow(e);
            if (prepareFrame(e)) {
                drawScene(e);
                finishFrame(e);
            }
        }
    }
}

bool prepareFrame(Engine &e) {
    // --watch: a save takes effect between frames; before the lock step's wait, so that a new
    // script's first commands already belong to this frame.
    if (e.watch) serviceSceneWatch(e);
    // Lock step: the script has issued every command of this frame before the poll.
    if (clock::fixedStep()) clock::waitForScripts();
    e.now = static_cast<int32_t>(clock::now());
    e.trianglesDrawn = 0;
    // Script commands enter here, between frames, never during drawing.
    ScriptRunner *runner = e.table.runner.instance.get();
    if (runner && runner->running) pollCommands(*runner);
    // Lock step: a script that waits for a result is answered within this frame.
    if (clock::fixedStep()) serveWithinFrame(e, dispatch);
    if (!e.running || !e.glContext) return false;
    platform::makeCurrent(e.window, e.glContext);
    // Animators, surfaces and deformers advance on every idle pass, drawn or not.
    updateClasses(e);
    // Pacing: wait while the frame delay has not passed; the fixed step draws at once.
    if (!clock::fixedStep() && !frameDue(e)) {
        platform::sleep(10);
        return false;
    }
    drawClasses(e, RenderPass::targets);
    // Also the fullscreen bloom's work on the frame presented last, which it adds to this one.
    drawClasses(e, RenderPass::prepass);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawClasses(e, RenderPass::background);
    return true;
}

void drawScene(Engine &e) {
    // In stereo the caller has loaded the view transform of the eye.
    if (!e.stereo) loadViewTransform(e, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, e.modelview);
    drawOpaquePass(e);
    drawTransparentPass(e);
}

void finishFrame(Engine &e) {
    drawClasses(e, RenderPass::composite);
    drawClasses(e, RenderPass::capture);
    if (e.geometryMode != 0) drawGeometryOverlay(e);
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    // The screen fade covers the finished scene; the statistics stay readable above it.
    drawFade(e);
    if (e.showStats) drawTextOverlay(e, drawStatistics);
    if (e.watch && !e.watch->errors.empty()) drawTextOverlay(e, drawWatchErrors);
    platform::swapBuffers(e.window);
    // --record: the frame as presented, read back while the back buffer still holds it.
    recordFrame(e);
    presentClasses(e);
    countFrame(e);
    paceFrame(e);
    // Our --frames option: end the run after that many rendered frames.
    e.framesRendered += 1;
    if (e.options.frameLimit > 0 && e.framesRendered >= e.options.frameLimit) e.running = false;
    clock::advanceFrame();
}

void drawStereoFrame(Engine &e) {
    if (!prepareFrame(e)) return;
    const int half = static_cast<int>(e.windowWidth * 0.5);
    drawStereoView(e, half, half, -e.stereoEyeOffset, -e.stereoEyeAngle);
    drawStereoView(e, 0, half, e.stereoEyeOffset, e.stereoEyeAngle);
    finishFrame(e);
}

}  // namespace tessary
