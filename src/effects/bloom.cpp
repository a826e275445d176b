// The bloom's passes. Main thread, GL context current.
#include "effects/bloom.h"

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"
#include "core/gl_extensions.h"
#include "effects/instance_command.h"
#include "effects/screen_pass.h"
#include "resources/texture.h"

namespace tessary {

namespace {

void activate(cBloom &b, const float *a) {
    b.active = a[0] != 0 && bloomSupported(extensionString());
}

constexpr InstanceCommand<cBloom> bloomCommands[] = {
    {"active", 1, activate},
    {"color", 4, [](cBloom &b, const float *a) {
         for (int i = 0; i < 4; ++i) b.threshold[i] = a[i];
     }},
    {"fullscreen", 1, [](cBloom &b, const float *a) { b.fullscreen = a[0] != 0; }},
    {"settings", 3, [](cBloom &b, const float *a) {
         b.size = truncateToInt(a[0]);
         b.samples = truncateToInt(a[1]);
         b.offset = truncateToInt(a[2]);
     }},
    {"numelems", 1, [](cBloom &b, const float *a) { b.samples = truncateToInt(a[0]); }},
    {"offset", 1, [](cBloom &b, const float *a) { b.offset = truncateToInt(a[0]); }},
};

cBloom *activeBloom(Engine &e) {
    cBloom *bloom = e.table.bloom.instance.get();
    return bloom && bloom->active && windowHasArea(e) ? bloom : nullptr;
}

// The scene as the frame draws it: the opaque pass, then the transparent pass.
void drawSceneView(Engine &e) { drawScene(e); }

// The pre-pass: the scene into the bloom texture, its own bright parts, blurred.
void bloomFromScene(Engine &e, cBloom &bloom) {
    if (!ensureEffectTexture(e, bloom.bloomTexture, bloom.size)) return;
    EffectTarget &target = bloom.target;
    prepareEffectTarget(e, target, bloom.bloomTexture);
    // The scene view goes to the scratch texture when there is one, so that the bright pass
    // reads one texture and draws into another.
    const GLuint view = target.scratch != 0 ? target.scratch : textureName(e, bloom.bloomTexture);
    beginEffectPass(e);
    // The sky is part of the picture: the threshold decides whether it blooms, as it does for
    // the finished frame in fullscreen mode.
    renderSceneInto(e, target, view, drawSceneView, true);
    const ScreenPass pass = beginScreenPass(e, false);
    brightPass(e, target, bloom.threshold, view, 1, 1, bloom.bloomTexture);
    blurPasses(e, target, bloom.bloomTexture, bloom.samples, bloom.offset, bloom.weight);
    endScreenPass(pass);
    resizeToWindow(e);
    endEffectPass(e);
}

// Fullscreen: the bright parts of the last captured frame, blurred into the bloom texture.
// It runs once that frame has been presented, before the next frame is drawn, so that the
// presented picture stays untouched in the back buffer where drivers keep it there.
void bloomFromCapture(Engine &e, cBloom &bloom) {
    if (!bloom.capturePending || bloom.captureTexture == 0 || bloom.bloomTexture == 0) return;
    bloom.capturePending = false;
    const TextureEntry &target = e.textures[bloom.bloomTexture];
    const TextureEntry &capture = e.textures[bloom.captureTexture];
    // A window made smaller since the capture: the next capture rebuilds the bloom texture.
    if (target.width > e.windowWidth || target.height > e.windowHeight) return;
    prepareEffectTarget(e, bloom.target, bloom.bloomTexture);
    beginEffectPass(e);
    glViewport(0, 0, target.width, target.height);
    const ScreenPass pass = beginScreenPass(e, false);
    brightPass(e, bloom.target, bloom.threshold, capture.glName, static_cast<float>(bloom.capturedWidth) / capture.width,
               static_cast<float>(bloom.capturedHeight) / capture.height, bloom.bloomTexture);
    blurPasses(e, bloom.target, bloom.bloomTexture, bloom.samples, bloom.offset, bloom.weight);
    endScreenPass(pass);
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    endEffectPass(e);
}

}  // namespace

cBloom::~cBloom() {
    if (bloomTexture != 0) freeTexture(*engine, bloomTexture);
    if (captureTexture != 0) freeTexture(*engine, captureTexture);
}

bool bloomSupported(const std::string &extensions) {
    return hasExtension(extensions, "GL_ARB_multitexture") && hasExtension(extensions, "GL_ARB_texture_env_combine");
}

int32_t newBloom(Engine &e) { return e.table.bloom.create(e) ? 1 : 0; }

bool handleBloomCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(bloomCommands, e.table.bloom.instance.get(), name, args, result);
}

void drawBloomPrepass(Engine &e) {
    cBloom *bloom = activeBloom(e);
    if (!bloom) return;
    if (bloom->fullscreen)
        bloomFromCapture(e, *bloom);
    else
        bloomFromScene(e, *bloom);
}

void drawBloomComposite(Engine &e) {
    cBloom *bloom = activeBloom(e);
    if (!bloom) return;
    if (bloom->fullscreen) {
        if (!ensureCaptureTexture(e, bloom->captureTexture, GL_CLAMP)) {
            bloom->active = false;
            return;
        }
        if (!ensureEffectTexture(e, bloom->bloomTexture, bloom->size)) return;
        copyFrameInto(e, bloom->captureTexture, e.windowWidth, e.windowHeight);
        bloom->capturePending = true;
        bloom->capturedWidth = e.windowWidth;
        bloom->capturedHeight = e.windowHeight;
    }
    if (bloom->bloomTexture != 0) addOverFrame(e, bloom->bloomTexture);
}

CommandList bloomCommandList() { return listCommands(bloomCommands); }

namespace {

constexpr GenericCommand bloomGenericCommands[] = {
    {kindNew, 6, "cBloom", 0, [](Engine &e, const float *) { return newBloom(e); }},
    {kindDelete, 4, "cBloom", 0, [](Engine &e, const float *) { return deleteSingle(e.table.bloom); }},
    {kindStatus, 7, "cBloom", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.bloom); }},
};

}  // namespace

constinit const ClassRow bloomRow{
    .statement = "bloom",
    .kind = 11,
    .listRank = 7,
    .generic = bloomGenericCommands,
    .commands = handleBloomCommand,
    .commandList = bloomCommandList,
    .draws = {{{RenderPass::prepass, drawBloomPrepass}, {RenderPass::composite, drawBloomComposite}}},
    .teardown = [](Engine &e) { e.table.bloom.instance.reset(); },
};

}  // namespace tessary
