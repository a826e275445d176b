// The process-wide table of GL extension entry points, fetched by name once the real
// context is current, and the capability decisions of the extension detection.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/gl.h"

namespace tessary {

struct Engine;

struct GLEntryPoints {
    // Buffer objects: loaded without any test.
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    // Swap control ("WGL_EXT_swap_control"): the platform layer sets the interval.
    bool swapControl = false;
    // Multitexture.
    PFNGLMULTITEXCOORD1FVARBPROC glMultiTexCoord1fvARB = nullptr;
    PFNGLMULTITEXCOORD2FVARBPROC glMultiTexCoord2fvARB = nullptr;
    PFNGLMULTITEXCOORD2FARBPROC glMultiTexCoord2fARB = nullptr;
    PFNGLMULTITEXCOORD3FVARBPROC glMultiTexCoord3fvARB = nullptr;
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
    // Vertex programs, also used for fragment programs.
    PFNGLGENPROGRAMSARBPROC glGenProgramsARB = nullptr;
    PFNGLBINDPROGRAMARBPROC glBindProgramARB = nullptr;
    PFNGLPROGRAMSTRINGARBPROC glProgramStringARB = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FARBPROC glProgramLocalParameter4fARB = nullptr;
    PFNGLDELETEPROGRAMSARBPROC glDeleteProgramsARB = nullptr;
    // Secondary colour, for the dot3 path.
    PFNGLSECONDARYCOLOR3FVEXTPROC glSecondaryColor3fv = nullptr;
    PFNGLSECONDARYCOLORPOINTEREXTPROC glSecondaryColorPointerEXT = nullptr;
    // Compiled vertex arrays.
    PFNGLLOCKARRAYSEXTPROC glLockArraysEXT = nullptr;
    PFNGLUNLOCKARRAYSEXTPROC glUnlockArraysEXT = nullptr;
    // Framebuffer objects, under the ARB's names or the EXT's (same signatures).
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2D = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorage = nullptr;
    PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmap = nullptr;
};

extern GLEntryPoints ext;

// What the driver reports, as the detection reads it.
struct DriverCaps {
    std::string extensions;  // GL extension string, plus the platform's swap control
    int32_t textureUnits;    // texture units; 1 when the query says nothing
    int32_t maxTextureSize;  // largest texture edge
};

// Which entry-point groups the detection loads.
struct ExtensionPlan {
    bool swapControl = false;
    bool multitexture = false;
    bool programs = false;
    bool secondaryColor = false;
    bool lockArrays = false;
    bool multisampleFilterHint = false;
    // Framebuffer objects with packed depth and stencil: none, or the entry points' suffix.
    enum class Framebuffers { none, arb, ext } framebuffers = Framebuffers::none;
};

// True when the name occurs as a substring of the extension string.
bool hasExtension(const std::string &extensions, const char *name);

// The capability rules of the detection, without GL: updates the engine's capability flags
// from the driver's report and says which entry points to load. Returns whether the
// multitexture gate passed.
bool decideCapabilities(Engine &engine, const DriverCaps &caps, ExtensionPlan &plan);

// Reads the driver, applies decideCapabilities, loads the entry points and sets the
// multisample state. Returns whether the multitexture gate passed.
bool detectExtensions(Engine &engine);

// The extension string of the current context as the engine tests it.
const std::string &extensionString();

}  // namespace tessary
