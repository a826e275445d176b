// Screen passes, effect textures and the blur shared by the screen post effects.
// Main thread, GL context current.
#include "effects/screen_pass.h"

#include <algorithm>
#include <vector>

#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl_context.h"
#include "core/gl_extensions.h"
#include "resources/texture.h"

namespace tessary {

namespace {

constexpr int smallestTexture = 64;

// An RGB texture of black pixels. Entry 0 means "none" to the effects, so it is kept out of
// reach while the texture takes the first free entry.
int createBlackTexture(Engine &e, int width, int height, GLint wrap) {
    const std::vector<uint8_t> black(static_cast<size_t>(width) * height * 3);
    const bool reserveFirst = !e.textures[0].loaded;
    if (reserveFirst) e.textures[0].loaded = true;
    const int index = createBufferTexture(e, black.data(), width, height, wrap);
    if (reserveFirst) e.textures[0].loaded = false;
    return index;
}

int maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// One eye's view of the scene into the viewport (x, 0, width, height), as the stereo frame
// draws it.
void drawEyeView(Engine &e, int x, int width, int height, float eyeOffset, float eyeAngle,
                 void (*drawView)(Engine &)) {
    glViewport(x, 0, width, height);
    loadViewTransform(e, eyeOffset, eyeAngle);
    glGetIntegerv(GL_VIEWPORT, e.viewport);
    glGetFloatv(GL_MODELVIEW_MATRIX, e.modelview);
    drawView(e);
}

// Clears colour, depth and stencil with the colour black: what an effect pass adds over the
// frame must hold only its own light, never the sky's colour. The scene's clear colour is
// put back.
void clearToBlack(const Engine &e) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(e.clearColor[0], e.clearColor[1], e.clearColor[2], e.clearColor[3]);
}

// Starts drawing into the texture `into`, of the target's side: through the framebuffer, or
// in the back buffer.
void beginDrawingInto(const EffectTarget &target, GLuint into) {
    if (target.scratch != 0) beginOffscreen(target.offscreen, GL_TEXTURE_2D, into);
}

// Ends it: the window's framebuffer again, or the back buffer's picture copied into the texture.
void endDrawingInto(const EffectTarget &target, GLuint into) {
    if (target.scratch != 0) return endOffscreen();
    glBindTexture(GL_TEXTURE_2D, into);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target.side, target.side);
}

void releaseScratch(EffectTarget &target) {
    if (target.scratch != 0) glDeleteTextures(1, &target.scratch);
    target.scratch = 0;
}

// How the bound texture is sampled one texel to one pixel, as the passes read every texture:
// its magnification filter and its anisotropy (which blurs even then).
struct Sampling {
    GLint filter = GL_LINEAR;
    GLfloat anisotropy = 1;
};

Sampling boundSampling(const Engine &e) {
    Sampling sampling;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &sampling.filter);
    if (e.anisotropic) glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &sampling.anisotropy);
    return sampling;
}

void setBoundSampling(const Engine &e, const Sampling &sampling) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling.filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling.filter);
    if (e.anisotropic) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, sampling.anisotropy);
}

struct Filters {
    GLint min, mag;
};

Filters filtersOf(GLuint texture) {
    Filters filters;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filters.min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filters.mag);
    return filters;
}

void setFilters(GLuint texture, Filters filters) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters.min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters.mag);
}

// The scratch texture, of the target's side, sampled as the effect texture is.
void makeScratch(const Engine &e, EffectTarget &target, const Sampling &sampling) {
    glGenTextures(1, &target.scratch);
    glBindTexture(GL_TEXTURE_2D, target.scratch);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    setBoundSampling(e, sampling);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, target.side, target.side, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

EffectTarget::~EffectTarget() { releaseScratch(*this); }

void prepareEffectTarget(Engine &e, EffectTarget &target, int texture) {
    const TextureEntry &entry = e.textures[texture];
    if (target.side == entry.width && target.texture == entry.glName) return;
    releaseScratch(target);
    target.side = entry.width;
    target.texture = entry.glName;
    if (!prepareOffscreen(e, target.offscreen, target.side, target.side)) return;
    // The scratch texture is sampled as the effect texture is, so that the blur's second
    // direction blurs as much as its first.
    glBindTexture(GL_TEXTURE_2D, entry.glName);
    makeScratch(e, target, boundSampling(e));
}

void beginEffectPass(const Engine &e) {
    if (e.multisample) glDisable(GL_MULTISAMPLE_ARB);
}

void endEffectPass(const Engine &e) {
    if (e.multisample) glEnable(GL_MULTISAMPLE_ARB);
}

ScreenPass beginScreenPass(const Engine &e, bool overWholeWindow) {
    ScreenPass pass;
    if (overWholeWindow && e.stereo) {
        glGetIntegerv(GL_VIEWPORT, pass.savedViewport);
        glViewport(0, 0, e.windowWidth, e.windowHeight);
        pass.viewportChanged = true;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Objects leave either winding as the front; the quads are clockwise.
    glFrontFace(GL_CW);
    return pass;
}

void endScreenPass(const ScreenPass &pass) {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (pass.viewportChanged) {
        const GLint *v = pass.savedViewport;
        glViewport(v[0], v[1], v[2], v[3]);
    }
}

void drawScreenQuad(float x, float y, float s, float t) {
    glBegin(GL_QUADS);
        glTexCoord2f(0, t);
        glVertex2f(-x, y);
        glTexCoord2f(s, t);
        glVertex2f(x, y);
        glTexCoord2f(s, 0);
        glVertex2f(x, -y);
        glTexCoord2f(0, 0);
        glVertex2f(-x, -y);
    glEnd();
}

bool windowHasArea(const Engine &e) { return e.windowWidth > 0 && e.windowHeight > 0; }

GLuint textureName(const Engine &e, int index) {
    if (index < 0 || index >= textureTableSize || !e.textures[index].loaded) return 0;
    return e.textures[index].glName;
}

bool ensureEffectTexture(Engine &e, int32_t &texture, int32_t side) {
    // The pass draws the texture's picture inside the window.
    if (e.windowWidth < smallestTexture || e.windowHeight < smallestTexture) return false;
    if (texture == 0) {
        const int fitted = std::min(floorTextureSize(side), maxTextureSize());
        texture = createBlackTexture(e, fitted, fitted, GL_CLAMP);
        if (texture == 0) return false;
    }
    const TextureEntry &entry = e.textures[texture];
    if (entry.width > e.windowWidth || entry.height > e.windowHeight) {
        if (!createRenderTarget(e, texture, false)) {
            freeTexture(e, texture);
            texture = 0;
            return false;
        }
    }
    return true;
}

bool ensureCaptureTexture(Engine &e, int32_t &texture, GLint wrap) {
    if (texture != 0) {
        const TextureEntry &entry = e.textures[texture];
        if (entry.width >= e.windowWidth && entry.height >= e.windowHeight) return true;
        freeTexture(e, texture);
        texture = 0;
    }
    int32_t width = e.windowWidth, height = e.windowHeight;
    if (!fitTextureSize(width) || !fitTextureSize(height)) return false;
    // A capture is read one texel to one pixel: no mipmaps, no anisotropy.
    const int savedFilter = beginPlainFilter(e);
    texture = createBlackTexture(e, width, height, wrap);
    setTextureFilter(e, savedFilter);
    return texture != 0;
}

void copyFrameInto(const Engine &e, int texture, int width, int height) {
    const TextureEntry &entry = e.textures[texture];
    glBindTexture(GL_TEXTURE_2D, entry.glName);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min<int>(width, entry.width),
                        std::min<int>(height, entry.height));
}

void renderSceneInto(Engine &e, const EffectTarget &target, GLuint into, void (*drawView)(Engine &),
                     bool skyBehind) {
    const int16_t side = static_cast<int16_t>(target.side);
    const int16_t width = e.windowWidth, height = e.windowHeight;
    const float aspect = static_cast<float>(width) / height;
    e.windowWidth = e.windowHeight = side;
    if (e.window) resize(e, side, side, aspect);
    beginDrawingInto(target, into);
    if (skyBehind)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    else
        clearToBlack(e);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (e.stereo) {
        // The stereo frame's two eyes, the right one first, in the texture's two halves.
        const int half = static_cast<int>(side * 0.5);
        drawEyeView(e, half, half, side, -e.stereoEyeOffset, -e.stereoEyeAngle, drawView);
        drawEyeView(e, 0, half, side, e.stereoEyeOffset, e.stereoEyeAngle, drawView);
        glViewport(0, 0, side, side);
    } else {
        drawEyeView(e, 0, side, side, 0, 0, drawView);
    }
    e.windowWidth = width;
    e.windowHeight = height;
    endDrawingInto(target, into);
}

void resizeToWindow(Engine &e) {
    if (e.window) resize(e, e.windowWidth, e.windowHeight, 0);
}

void blurPasses(Engine &e, const EffectTarget &target, int texture, int32_t samples, int32_t offset,
                float weight) {
    const TextureEntry &entry = e.textures[texture];
    // Quads beyond the texture's width in count add nothing but time.
    const int count = std::min<int32_t>(samples, entry.width);
    const float step = static_cast<float>(offset) / entry.width;
    const float start = -static_cast<float>((count - 1) / 2) * step;
    // Along x from the texture into the scratch, along y back (in the back buffer: the
    // texture into itself, by copies).
    const GLuint scratch = target.scratch != 0 ? target.scratch : entry.glName;
    struct Direction {
        bool alongX;
        GLuint from, into;
    };
    // An even offset moves every quad by whole pixels, so that each pixel samples a texel's
    // centre and filtering returns that texel: nearest sampling draws the same picture at a
    // third of the cost.
    const bool nearest = offset % 2 == 0;
    const Filters saved[] = {filtersOf(entry.glName), filtersOf(scratch)};
    if (nearest)
        for (const GLuint texture : {entry.glName, scratch}) setFilters(texture, {GL_NEAREST, GL_NEAREST});
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    for (const Direction d : {Direction{true, entry.glName, scratch}, Direction{false, scratch, entry.glName}}) {
        beginDrawingInto(target, d.into);
        clearToBlack(e);
        glBindTexture(GL_TEXTURE_2D, d.from);
        glColor4f(1, 1, 1, weight);
        glLoadIdentity();
        glTranslatef(d.alongX ? start : 0, d.alongX ? 0 : start, 0);
        for (int i = 0; i < count; ++i) {
            drawFullQuad();
            glTranslatef(d.alongX ? step : 0, d.alongX ? 0 : step, 0);
        }
        endDrawingInto(target, d.into);
    }
    if (nearest) {
        setFilters(scratch, saved[1]);
        setFilters(entry.glName, saved[0]);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void brightPass(Engine &e, const EffectTarget &target, const float threshold[4], GLuint source, float s, float t,
                int destination) {
    const GLuint into = textureName(e, destination);
    beginDrawingInto(target, into);
    clearToBlack(e);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
        // Per pixel 2 x (texel - threshold), clamped to 0..1: only what is brighter stays.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_CONSTANT_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, threshold);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 2);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, source);
        drawScreenQuad(1, 1, s, t);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
    endDrawingInto(target, into);
}

void addOverFrame(Engine &e, int texture) {
    beginEffectPass(e);
    const ScreenPass pass = beginScreenPass(e, true);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName(e, texture));
    drawFullQuad();
    e.trianglesDrawn += 2;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    endScreenPass(pass);
    endEffectPass(e);
}

}  // namespace tessary
