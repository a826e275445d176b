// Window and GL context, default state, projection, fog and resize. Main thread.
#include "core/gl_context.h"

#include <cstdio>

#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_extensions.h"
#include "platform/platform.h"
#include "resources/font.h"
#include "resources/programs.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// Needs a current context. Only the fixed state is set here; projection, fog and the final clear
// colour follow from applyFog and resize.
void setDefaultState() {
    // GL's own default is counter-clockwise, so with back-face culling it is the counter-clockwise
    // triangles that disappear. Geometry must be wound clockwise as seen from outside.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT, GL_FILL);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a later pass over the same geometry can draw on top of the first;
    // GL's default GL_LESS would reject it.
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glClearStencil(0);
    glShadeModel(GL_FLAT);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_AUTO_NORMAL);
    // Normals are brought back to unit length after the modelview transform, so a scaled object
    // keeps its lighting.
    glEnable(GL_NORMALIZE);
    glLineWidth(1.0f);
}

// Which buffer holds the presented frame after a swap. Some drivers (Mesa's llvmpipe under
// X) read the front buffer as black while the back buffer keeps the presented image; a
// probe frame of a known colour tells them apart.
uint32_t probePresentedFrameBuffer(Engine &engine) {
    // The three channels differ from each other and from black, so neither a black read nor one
    // with swapped channels passes for the probe.
    const GLubyte probe[3] = {51, 102, 204};
    glClearColor(probe[0] / 255.0f, probe[1] / 255.0f, probe[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::swapBuffers(engine.window);
    glFinish();
    GLubyte pixel[4] = {};
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Later reads expect the back buffer, and the probe colour must not remain as the clear
    // colour.
    glReadBuffer(GL_BACK);
    glClearColor(0, 0, 0, 0);
    // Allows a difference of 2 for rounding in the framebuffer: for 51, the values 49 to 53 match.
    // The larger value is the one subtracted from, so the difference is not negative.
    auto near = [](GLubyte a, GLubyte b) { return a > b ? a - b <= 2 : b - a <= 2; };
    const bool frontWorks = near(pixel[0], probe[0]) && near(pixel[1], probe[1]) && near(pixel[2], probe[2]);
    // The back buffer is the fallback whenever the front does not match; it is not itself tested.
    return frontWorks ? GL_FRONT : GL_BACK;
}

}  // namespace

// The steps depend on each other: the context needs the window, and everything from
// setDefaultState on needs the context to be current. A null rect keeps the position and size
// already in the engine.
bool createWindowAndContext(Engine &engine, const WindowRect *rect) {
    // The multisampled format is asked of the platform directly: no throw-away window.
    if (rect) {
        engine.windowY = rect->y;
        engine.windowX = rect->x;
        engine.windowHeight = rect->height;
        engine.windowWidth = rect->width;
    }
    // A sample count of 0 asks for a format without multisampling. The count used here is the
    // requested one, since detectExtensions can clear it only once a context exists.
    const platform::WindowRequest request{"Tessary", engine.windowX, engine.windowY, engine.windowWidth,
                                          engine.windowHeight, engine.multisample ? engine.samples : 0};
    engine.window = platform::createWindow(request);
    if (!engine.window) return false;
    platform::showWindow(engine.window);
    engine.glContext = platform::createContext(engine.window);
    if (!engine.glContext || !platform::makeCurrent(engine.window, engine.glContext)) return false;

    setDefaultState();
    engine.presentedFrameBuffer = probePresentedFrameBuffer(engine);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    checkStencilBuffer(engine, stencilBits);
    // Fills the ext table, so it must come before the test of ext.swapControl.
    detectExtensions(engine);
    if (ext.swapControl) {
        platform::setSwapInterval(engine.swapInterval);
        platform::swapInterval();
    }
    // Fog goes first because its call to setProjection settles the field of view and near plane
    // that resize then uses as they stand. resize in turn replaces the requested window size with
    // the real client area.
    applyFog(engine);
    resize(engine, -1, -1, 0);
    freeAllTextures(engine);
    loadFont(engine);
    buildBuiltinPrograms(engine);

    // A delay of 0 makes frameDue true at once, so the first frame is not held back.
    engine.frameDelay = 0;
    engine.frameCounter = 0;
    engine.fps = 0;
    platform::showWindow(engine.window);
    return true;
}

// The context goes before the window it was created for. Clearing the handle also matters to
// windowProcedure, which skips the resize when there is no context.
void releaseContext(Engine &engine) {
    platform::deleteContext(engine.glContext);
    engine.glContext = nullptr;
    platform::destroyWindow(engine.window);
    engine.window = nullptr;
}

void checkStencilBuffer(Engine &engine, int stencilBits) {
    engine.stencilBuffer = stencilBits >= 8;
    if (!engine.stencilBuffer)
        std::fprintf(stderr, "tessary: the GL context has %d stencil bits, not 8: shadows and CSG are not drawn\n",
                     stencilBits);
}

// A field of view of 0 stands for 60 degrees, and a near plane below 1 is raised to 1, so 0.1 is
// stored as 1. The adjusted values stay in the engine for resize and applyFog. The modelview
// matrix is reset to identity, so a view set up earlier has to be applied again.
void setProjection(Engine &engine, float nearClip, float farClip, float fov) {
    engine.fov = fov == 0 ? 60.0f : fov;
    engine.nearClip = nearClip < 1.0f ? 1.0f : nearClip;
    engine.farClip = farClip;
    // A window of height 0 counts as 1 to avoid dividing by zero. Being a float, it also keeps the
    // aspect ratio fractional: 1280 by 720 gives about 1.78.
    const float height = engine.windowHeight > 0 ? engine.windowHeight : 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(engine.fov, engine.windowWidth / height, engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    markAllObjectsChanged(engine);
}

// Rebuilds the projection too, and so resets the modelview matrix as setProjection does. The
// result is true in both branches.
bool applyFog(Engine &engine) {
    setProjection(engine, engine.nearClip, engine.farClip, engine.fov);
    const float *c = engine.clearColor;
    // Equal start and end mean no fog. Linear fog divides by the difference of the two, so they
    // could not serve as a real range.
    if (engine.fogStart == engine.fogEnd) {
        engine.fogOn = false;
        glDisable(GL_FOG);
    } else {
        engine.fogOn = true;
        const GLfloat fogColor[4] = {c[0], c[1], c[2], 0};
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, engine.fogStart);
        glFogf(GL_FOG_END, engine.fogEnd);
        glFogf(GL_FOG_DENSITY, 0.035f);
        glFogfv(GL_FOG_COLOR, fogColor);
        glHint(GL_FOG_HINT, GL_DONT_CARE);
        glEnable(GL_FOG);
    }
    glClearColor(c[0], c[1], c[2], 0);
    glClearStencil(0);
    return true;
}

void setFogColor(Engine &engine, float r, float g, float b) {
    engine.clearColor[0] = r;
    engine.clearColor[1] = g;
    engine.clearColor[2] = b;
    engine.clearColor[3] = 0;
    glClearColor(r, g, b, 0);
    // The fog takes its colour from clearColor, so it must be set again for distant geometry to
    // keep fading into the background.
    if (engine.fogOn) applyFog(engine);
}

void setClearColor(Engine &engine, float r, float g, float b, float a) {
    engine.clearColor[0] = r;
    engine.clearColor[1] = g;
    engine.clearColor[2] = b;
    engine.clearColor[3] = a;
    glClearColor(r, g, b, a);
    if (engine.fogOn) applyFog(engine);
}

// Either dimension being -1 selects the client area for both. The context is made current first
// because the rest is GL state.
void resize(Engine &engine, int width, int height, float aspect) {
    platform::makeCurrent(engine.window, engine.glContext);
    if (width != -1 && height != -1) {
        engine.windowWidth = static_cast<int16_t>(width);
        engine.windowHeight = static_cast<int16_t>(height);
    } else {
        int clientWidth = 0, clientHeight = 0;
        platform::clientSize(engine.window, clientWidth, clientHeight);
        engine.windowWidth = static_cast<int16_t>(clientWidth);
        engine.windowHeight = static_cast<int16_t>(clientHeight);
    }
    glViewport(0, 0, engine.windowWidth, engine.windowHeight);
    // The cast gives a fractional ratio, 800 by 600 becoming about 1.33, and a height of 0 again
    // counts as 1.
    if (aspect == 0) aspect = static_cast<float>(engine.windowWidth) / (engine.windowHeight > 0 ? engine.windowHeight : 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(engine.fov, aspect, engine.nearClip, engine.farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Read back from GL, so the engine holds the viewport actually in force.
    glGetIntegerv(GL_VIEWPORT, engine.viewport);
    markAllObjectsChanged(engine);
}

}  // namespace tessary
