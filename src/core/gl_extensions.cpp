// Extension detection and the process-wide entry-point table. Main thread.
#include "core/gl_extensions.h"

#include "core/engine.h"
#include "platform/platform.h"

namespace tessary {

// Entries are null until detectExtensions has run, and a group that the plan leaves out is not
// touched by it. Callers should therefore go by the engine's capability flags before calling
// through an optional entry.
GLEntryPoints ext;

namespace {

// The string of the latest detection, kept so that extensionString can return a reference to it.
std::string currentExtensions;

// The function type is deduced from the table field, so the cast cannot disagree with the field's
// declared signature.
template <typename Fn>
void load(Fn &entry, const char *name) {
    entry = reinterpret_cast<Fn>(platform::glProcAddress(name));
}

// The framebuffer entry points: the ARB's are the unsuffixed core names.
void loadFramebufferEntryPoints(const char *suffix) {
    // Returns a temporary string, which lives until the end of the full expression; the pointer
    // from c_str therefore stays valid throughout the call to load. With the suffix "EXT",
    // "glGenFramebuffers" becomes "glGenFramebuffersEXT".
    auto named = [suffix](const char *name) { return std::string(name) + suffix; };
    load(ext.glGenFramebuffers, named("glGenFramebuffers").c_str());
    load(ext.glDeleteFramebuffers, named("glDeleteFramebuffers").c_str());
    load(ext.glBindFramebuffer, named("glBindFramebuffer").c_str());
    load(ext.glFramebufferTexture2D, named("glFramebufferTexture2D").c_str());
    load(ext.glFramebufferRenderbuffer, named("glFramebufferRenderbuffer").c_str());
    load(ext.glCheckFramebufferStatus, named("glCheckFramebufferStatus").c_str());
    load(ext.glGenRenderbuffers, named("glGenRenderbuffers").c_str());
    load(ext.glDeleteRenderbuffers, named("glDeleteRenderbuffers").c_str());
    load(ext.glBindRenderbuffer, named("glBindRenderbuffer").c_str());
    load(ext.glRenderbufferStorage, named("glRenderbufferStorage").c_str());
    load(ext.glGenerateMipmap, named("glGenerateMipmap").c_str());
}

// Follows the plan alone and does not look at the extension string again, so a new optional group
// needs both a flag in ExtensionPlan and a rule in decideCapabilities.
void loadEntryPoints(const ExtensionPlan &plan) {
    load(ext.glGenBuffersARB, "glGenBuffersARB");
    load(ext.glBindBufferARB, "glBindBufferARB");
    load(ext.glBufferDataARB, "glBufferDataARB");
    load(ext.glDeleteBuffersARB, "glDeleteBuffersARB");
    ext.swapControl = plan.swapControl;
    if (plan.multitexture) {
        load(ext.glMultiTexCoord1fvARB, "glMultiTexCoord1fvARB");
        load(ext.glMultiTexCoord2fvARB, "glMultiTexCoord2fvARB");
        load(ext.glMultiTexCoord2fARB, "glMultiTexCoord2fARB");
        load(ext.glMultiTexCoord3fvARB, "glMultiTexCoord3fvARB");
        load(ext.glActiveTextureARB, "glActiveTextureARB");
        load(ext.glClientActiveTextureARB, "glClientActiveTextureARB");
    }
    if (plan.programs) {
        load(ext.glGenProgramsARB, "glGenProgramsARB");
        load(ext.glBindProgramARB, "glBindProgramARB");
        load(ext.glProgramStringARB, "glProgramStringARB");
        load(ext.glProgramLocalParameter4fARB, "glProgramLocalParameter4fARB");
        load(ext.glDeleteProgramsARB, "glDeleteProgramsARB");
    }
    if (plan.secondaryColor) {
        load(ext.glSecondaryColor3fv, "glSecondaryColor3fv");
        load(ext.glSecondaryColorPointerEXT, "glSecondaryColorPointerEXT");
    }
    if (plan.lockArrays) {
        load(ext.glLockArraysEXT, "glLockArraysEXT");
        load(ext.glUnlockArraysEXT, "glUnlockArraysEXT");
    }
    // Both families fill the same fields, so callers need not know which one the driver offers.
    if (plan.framebuffers != ExtensionPlan::Framebuffers::none)
        loadFramebufferEntryPoints(plan.framebuffers == ExtensionPlan::Framebuffers::arb ? "" : "EXT");
}

}  // namespace

bool hasExtension(const std::string &extensions, const char *name) {
    return extensions.find(name) != std::string::npos;
}

// On entry the optional flags hold what was asked for, and the driver's report can only switch
// them off; a second run does not bring back a feature the first one cleared. The exceptions are
// depthClamp and framebufferObjects, which are taken straight from the report.
bool decideCapabilities(Engine &engine, const DriverCaps &caps, ExtensionPlan &plan) {
    auto has = [&caps](const char *name) { return hasExtension(caps.extensions, name); };
    // Starts from an empty plan, so groups not reached before an early return are not loaded.
    plan = {};

    if (engine.multisample) engine.multisample = has("GL_ARB_multisample");
    if (engine.multisample)
        plan.multisampleFilterHint = has("GL_NV_multisample_filter_hint");
    else
        engine.samples = 0;

    plan.swapControl = has("WGL_EXT_swap_control");
    engine.depthClamp = has("GL_ARB_depth_clamp") || has("GL_NV_depth_clamp");
    // The ARB extension already includes packed depth and stencil, while the EXT one needs a
    // second extension for it. When both families are present the ARB's is taken.
    if (has("GL_ARB_framebuffer_object"))
        plan.framebuffers = ExtensionPlan::Framebuffers::arb;
    else if (has("GL_EXT_framebuffer_object") && has("GL_EXT_packed_depth_stencil"))
        plan.framebuffers = ExtensionPlan::Framebuffers::ext;
    engine.framebufferObjects = plan.framebuffers != ExtensionPlan::Framebuffers::none;

    // The gate: without three texture units, multitexture and combine, the renderer
    // keeps to its simplest paths.
    if (caps.textureUnits < 3 || !has("GL_ARB_multitexture") || !has("GL_ARB_texture_env_combine")) {
        engine.envMapping = false;
        engine.fragmentPrograms = false;
        engine.embossBump = false;
        engine.lightMaps = false;
        engine.vertexPrograms = false;
        engine.dot3Specular = false;
        return false;
    }

    plan.multitexture = has("GL_ARB_multitexture");
    if (engine.fragmentPrograms) engine.fragmentPrograms = has("GL_ARB_fragment_program");
    if (engine.vertexPrograms) engine.vertexPrograms = has("GL_ARB_vertex_program");
    plan.programs = engine.vertexPrograms;
    if (engine.anisotropic) engine.anisotropic = has("GL_EXT_texture_filter_anisotropic");
    if (!engine.anisotropic) engine.anisotropyLevel = 0;
    // Reads vertexPrograms after it has been checked against the driver, so this must stay below
    // that step.
    if (engine.dot3Specular)
        engine.dot3Specular = engine.vertexPrograms && has("GL_ARB_texture_env_combine") &&
                              has("GL_ARB_texture_env_dot3") && has("GL_EXT_secondary_color");
    plan.secondaryColor = engine.dot3Specular;
    plan.lockArrays = has("GL_EXT_compiled_vertex_array");
    // The cap is only ever lowered: 4096 on a driver limited to 2048 becomes 2048, while 1024
    // stays.
    if (engine.textureSizeCap > caps.maxTextureSize) engine.textureSizeCap = caps.maxTextureSize;
    // A size of 0 means the query gave no answer, and the engine then keeps its earlier value.
    if (caps.maxTextureSize > 0) engine.maxTextureSize = caps.maxTextureSize;
    return true;
}

// Works in three steps: gather the driver's report, let decideCapabilities turn it into flags and
// a plan, then act on both. The entry points are loaded even when the gate fails, because some
// groups do not depend on it.
bool detectExtensions(Engine &engine) {
    platform::makeCurrent(engine.window, engine.glContext);
    DriverCaps caps;
    const GLubyte *text = glGetString(GL_EXTENSIONS);
    // glGetString returns null on an error, and a std::string must not be built from a null
    // pointer.
    caps.extensions = text ? reinterpret_cast<const char *>(text) : "";
    // Added as one more name, so that the rules can test it like any GL extension. The leading
    // space separates it from the last name.
    if (platform::swapControlSupported()) caps.extensions += " WGL_EXT_swap_control";
    // A query that GL rejects leaves the variable unchanged, so this starting value means a single
    // texture unit and fails the gate.
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    caps.textureUnits = units;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    caps.maxTextureSize = maxSize;
    currentExtensions = caps.extensions;

    ExtensionPlan plan;
    const bool gatePassed = decideCapabilities(engine, caps, plan);
    loadEntryPoints(plan);
    // Tests the flag as decideCapabilities left it. The disable is needed because GL starts with
    // multisampling enabled.
    if (engine.multisample) {
        glEnable(GL_MULTISAMPLE_ARB);
        if (plan.multisampleFilterHint) glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
    } else {
        glDisable(GL_MULTISAMPLE_ARB);
    }
    return gatePassed;
}

// The reference stays valid for the life of the process, but its content changes with the next
// detection. It is empty before the first one.
const std::string &extensionString() { return currentExtensions; }

}  // namespace tessary
