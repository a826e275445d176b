// Rendering, reading back and averaging the sample views of a bake. Main thread, GL context
// current.
#include "bake/sample_views.h"

#include <algorithm>

#include "bake/radio.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"
#include "effects/screen_pass.h"
#include "resources/texture.h"

namespace tessary {

namespace {

constexpr int32_t offscreenBatchSide = 256;  // pixels, of a batch drawn off-screen

// The Lambert image over the whole view: each pixel keeps the weight of its angle from the
// view axis. The depth test is off, so that geometry close to the eye is weighted too.
void drawLambertOverlay(const Engine &e, const cRadio &radio) {
    const ScreenPass pass = beginScreenPass(e, false);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, e.textures[radio.lambertImage].glName);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glCallList(radio.quadList);
    endScreenPass(pass);
}

// One view into the current viewport, which the caller has cleared: the frame's opaque and
// transparent passes from the eye towards the target, then the Lambert overlay.
void renderSampleView(Engine &e, const cRadio &radio, const SampleView &view) {
    e.cameraTranslation = view.eye;
    e.cameraRotation = view.target;  // the target point itself, as the baker keeps it
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
        glLoadIdentity();
        sampleLookAt(view.eye, view.target);
        glGetFloatv(GL_MODELVIEW_MATRIX, e.modelview);
        e.flareModeDenied = true;
        drawOpaquePass(e);
        drawTransparentPass(e);
        e.flareModeDenied = false;
        if (radio.quadList != 0) drawLambertOverlay(e, radio);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    glPopMatrix();
}

// Binds the batch's framebuffer, made at the first call with room for every tile; false
// where the driver has none or refused it, and the back buffer serves.
bool beginViewTarget(const Engine &e, ViewBatch &batch) {
    if (!batch.target) {
        batch.target = std::make_unique<ViewTarget>();
        int32_t width = batch.columns * batch.size;
        int32_t height = (batch.capacity + batch.columns - 1) / batch.columns * batch.size;
        if (!fitTextureSize(width) || !fitTextureSize(height) ||
            !prepareOffscreen(e, batch.target->offscreen, width, height))
            return false;
        glGenTextures(1, &batch.target->colour);
        glBindTexture(GL_TEXTURE_2D, batch.target->colour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    }
    if (batch.target->colour == 0) return false;
    beginOffscreen(batch.target->offscreen, GL_TEXTURE_2D, batch.target->colour);
    return true;
}

void loadSampleProjection(const Engine &e, int32_t angle) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(angle, 1, e.nearClip, e.farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

ViewTarget::~ViewTarget() {
    if (colour != 0) glDeleteTextures(1, &colour);
}

// The up vector is the y axis, or the z axis for a view along y, where the y axis would
// leave the view without a side direction (every sample point of a floor or ceiling
// straight below or above the object's origin looks along y).
void sampleLookAt(const Vec3 &eye, const Vec3 &target) {
    const double fx = target.x - eye.x, fy = target.y - eye.y, fz = target.z - eye.z;
    const double side = fx * fx + fz * fz;  // squared length of forward x (0, 1, 0)
    const bool alongY = side <= 1e-12 * (side + fy * fy);
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, alongY ? 0 : 1, alongY ? 1 : 0);
}

void clearSampleSwitches(Engine &e) {
    e.embossBump = e.dot3Specular = e.lightMaps = e.envMapping = e.fogOn = e.multisample = false;
}

void setUpSampleViews(Engine &e, int32_t angle, int32_t size) {
    clearSampleSwitches(e);
    loadSampleProjection(e, angle);
    glViewport(0, 0, size, size);
}

ViewBatch makeViewBatch(const Engine &e, int32_t size, int32_t limit) {
    ViewBatch batch;
    batch.size = std::max(size, 1);
    batch.columns = std::max(e.windowWidth / batch.size, 1);
    int32_t rows = std::max(e.windowHeight / batch.size, 1);
    if (e.framebufferObjects) {
        // A software rasterizer walks every tile of the framebuffer at each view's flush: a
        // small square of views is drawn faster than a window full.
        const int32_t across = std::max(offscreenBatchSide / batch.size, 1);
        batch.columns = std::min(batch.columns, across);
        rows = std::min(rows, across);
    }
    batch.capacity = batch.columns * rows;
    if (limit > 0) batch.capacity = std::min(batch.capacity, limit);
    batch.columns = std::min(batch.columns, batch.capacity);
    batch.views.reserve(batch.capacity);
    return batch;
}

bool addSampleView(Engine &e, cRadio &radio, ViewBatch &batch, const SampleView &view) {
    batch.views.push_back(view);
    if (static_cast<int32_t>(batch.views.size()) < batch.capacity) return false;
    renderSampleViews(e, radio, batch);
    return true;
}

void renderSampleViews(Engine &e, cRadio &radio, ViewBatch &batch) {
    const int32_t count = static_cast<int32_t>(batch.views.size());
    if (count == 0) return;
    const int32_t size = batch.size;
    const int32_t columns = std::min(batch.columns, count);
    const int32_t rows = (count + batch.columns - 1) / batch.columns;
    const int32_t width = columns * size, height = rows * size;

    clearSampleSwitches(e);
    const bool offscreen = beginViewTarget(e, batch);
    if (!offscreen) glDrawBuffer(GL_BACK);
    // A batch of several views clears the whole buffer once, which renderers do by marking
    // its tiles (a scissored clear writes every pixel); a single view clears just its tile.
    constexpr GLbitfield everyBuffer = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (count > 1) glClear(everyBuffer);
    // Each view sees only its own tile: the scissor bounds every draw.
    glEnable(GL_SCISSOR_TEST);
    int32_t projectionAngle = 0;
    for (int32_t k = 0; k < count; ++k) {
        const SampleView &view = batch.views[k];
        const int32_t x = k % batch.columns * size, y = k / batch.columns * size;
        glViewport(x, y, size, size);
        glScissor(x, y, size, size);
        if (count == 1) glClear(everyBuffer);
        if (k == 0 || view.angle != projectionAngle) loadSampleProjection(e, view.angle);
        projectionAngle = view.angle;
        renderSampleView(e, radio, view);
        // Hands the view to the rasterizer now: a software rasterizer keeps every draw in
        // memory until its flush, and a batch held whole would take fresh memory each time.
        glFlush();
    }
    glDisable(GL_SCISSOR_TEST);

    batch.pixels.resize(static_cast<size_t>(width) * height * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!offscreen) glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, batch.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (offscreen) endOffscreen();
    radio.viewsRendered += count;
    radio.readBacks += 1;

    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t k = 0; k < count; ++k) {
        const size_t x = static_cast<size_t>(k % batch.columns) * size, y = static_cast<size_t>(k / batch.columns) * size;
        averageView(&batch.pixels[y * rowBytes + x * 3], rowBytes, size, radio.darkLevel, radio.litPower,
                    batch.views[k].colour);
    }
    batch.views.clear();
}

void averageView(const uint8_t *pixels, size_t rowBytes, int32_t size, int32_t darkLevel, float litPower,
                 uint8_t colour[3]) {
    uint64_t sums[3] = {};
    for (int32_t y = 0; y < size; ++y) {
        const uint8_t *p = pixels + y * rowBytes;
        uint32_t r = 0, g = 0, b = 0;
        for (int32_t x = 0; x < size; ++x, p += 3) {
            r += p[0];
            g += p[1];
            b += p[2];
        }
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
    }
    const double count = static_cast<double>(size) * size;
    float mean[3];
    bool bright = false;
    for (int c = 0; c < 3; ++c) {
        mean[c] = static_cast<float>(sums[c] / count);
        bright = bright || mean[c] > static_cast<float>(darkLevel);
    }
    for (int c = 0; c < 3; ++c) {
        const float value = bright ? mean[c] * litPower : mean[c];
        colour[c] = value > 0 ? static_cast<uint8_t>(std::min(value, 255.0f)) : 0;
    }
}

}  // namespace tessary
