// Framebuffer objects for off-screen passes. Main thread, GL context current.
#include "effects/offscreen.h"

#include "core/engine.h"
#include "core/gl_extensions.h"

namespace tessary {

namespace {

// Works on an empty or half-made object: zero names are skipped, so the extension pointers are not
// called where nothing was created. The refused flag is left as it is.
void release(Offscreen &o) {
    if (o.framebuffer != 0) ext.glDeleteFramebuffers(1, &o.framebuffer);
    if (o.depthStencil != 0) ext.glDeleteRenderbuffers(1, &o.depthStencil);
    o.framebuffer = o.depthStencil = 0;
    o.width = o.height = 0;
}

// The framebuffer with its depth and stencil buffer; whether the driver completes it, tried
// with a texture of the size attached.
bool make(Offscreen &o, int width, int height) {
    ext.glGenRenderbuffers(1, &o.depthStencil);
    ext.glBindRenderbuffer(GL_RENDERBUFFER_EXT, o.depthStencil);
    ext.glRenderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    ext.glBindRenderbuffer(GL_RENDERBUFFER_EXT, 0);
    ext.glGenFramebuffers(1, &o.framebuffer);
    ext.glBindFramebuffer(GL_FRAMEBUFFER_EXT, o.framebuffer);
    // One packed buffer serves both attachments, 24 bits of depth and 8 of stencil.
    ext.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, o.depthStencil);
    ext.glFramebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, o.depthStencil);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glBindTexture(GL_TEXTURE_2D, probe);
    // The null pointer allocates storage without filling it, which is enough for the completeness
    // check.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    ext.glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, probe, 0);
    const bool complete = ext.glCheckFramebufferStatus(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    // The probe is detached while the framebuffer is still bound, so that no attachment to a
    // deleted texture remains. Deleting it also leaves GL_TEXTURE_2D bound to 0, so callers must
    // bind their own texture afterwards.
    ext.glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
    ext.glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    glDeleteTextures(1, &probe);
    o.width = width;
    o.height = height;
    return complete;
}

}  // namespace

Offscreen::~Offscreen() { release(*this); }

// A matching size returns at once; going from 512 x 512 to 256 x 256 releases and rebuilds. A
// refusal is remembered and holds for every later size, so a failing driver is not probed each
// frame.
bool prepareOffscreen(const Engine &e, Offscreen &o, int width, int height) {
    if (!e.framebufferObjects || o.refused) return false;
    if (o.framebuffer != 0 && o.width == width && o.height == height) return true;
    release(o);
    if (make(o, width, height)) return true;
    release(o);
    o.refused = true;
    return false;
}

// The texture should have the size last given to prepareOffscreen, as the EXT extension wants all
// attachments equally large. The viewport is left to the caller.
void beginOffscreen(const Offscreen &o, GLenum textureTarget, GLuint texture) {
    ext.glBindFramebuffer(GL_FRAMEBUFFER_EXT, o.framebuffer);
    ext.glFramebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, textureTarget, texture, 0);
}

// The texture stays attached until the next beginOffscreen replaces it.
void endOffscreen() { ext.glBindFramebuffer(GL_FRAMEBUFFER_EXT, 0); }

}  // namespace tessary
