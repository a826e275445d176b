// The blur's frame feedback. Main thread, GL context current.
#include "effects/blur.h"

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "effects/screen_pass.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// Builds trails by feedback: the background pass draws the stored picture behind the new scene,
// and the capture pass later copies the finished frame, trail included, back into the same
// texture. An older image is therefore tinted again with each capture: at the default 0.5 its
// colours fall to 0.5, then 0.25. The commands set fields of the single instance, which both
// passes read when they next run.
constexpr InstanceCommand<cBlur> blurCommands[] = {
    {"active", 1, [](cBlur &b, const float *a) { b.active = a[0] != 0; }},
    {"color", 4, [](cBlur &b, const float *a) {
         for (int i = 0; i < 4; ++i) b.color[i] = a[i];
     }},
    {"duration", 1, [](cBlur &b, const float *a) { b.duration = truncateToInt(a[0]); }},
    {"scale", 2, [](cBlur &b, const float *a) {
         b.scale[0] = a[0];
         b.scale[1] = a[1];
     }},
};

cBlur *activeBlur(Engine &e) {
    cBlur *blur = e.table.blur.instance.get();
    // A window without area counts as inactive, so neither pass draws or copies and the frame
    // counter stands still.
    return blur && blur->active && windowHasArea(e) ? blur : nullptr;
}

}  // namespace

cBlur::~cBlur() {
    if (texture != 0) freeTexture(*engine, texture);
}

int32_t newBlur(Engine &e) { return e.table.blur.create(e) ? 1 : 0; }

bool handleBlurCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(blurCommands, e.table.blur.instance.get(), name, args, result);
}

// Expects the cleared frame. Leaves the depth test and blending on.
void drawBlurBackground(Engine &e) {
    const cBlur *blur = activeBlur(e);
    // Texture 0 means nothing has been captured yet, so the first frames have no trail.
    if (!blur || blur->texture == 0) return;
    const TextureEntry &capture = e.textures[blur->texture];
    beginEffectPass(e);
    const ScreenPass pass = beginScreenPass(e, true);
    // With the test off the quad also writes no depth, so it cannot hide the scene drawn after it.
    glDisable(GL_DEPTH_TEST);
    // The colour's alpha is the capture's opacity over the cleared sky: below 1 the trail
    // fades into it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, capture.glName);
    glColor4fv(blur->color);
    // The capture fills the texture's lower-left window-sized corner.
    drawScreenQuad(blur->scale[0], blur->scale[1], static_cast<float>(e.windowWidth) / capture.width,
                   static_cast<float>(e.windowHeight) / capture.height);
    e.trianglesDrawn += 2;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    endScreenPass(pass);
    endEffectPass(e);
}

void drawBlurCapture(Engine &e) {
    cBlur *blur = activeBlur(e);
    if (!blur) return;
    blur->frameCounter += 1;
    // With duration 3 the counter returns here at 1 and 2, then captures at 3 and restarts from 0.
    // A duration of 1, 0 or less captures on every active frame.
    if (blur->frameCounter < blur->duration) return;
    if (!ensureCaptureTexture(e, blur->texture, GL_CLAMP_TO_EDGE)) {
        // Switching off avoids a new attempt on every frame; the counter keeps its value, so a
        // later "active" command can lead to another try at once.
        blur->active = false;
        return;
    }
    copyFrameInto(e, blur->texture, e.windowWidth, e.windowHeight);
    blur->frameCounter = 0;
}

CommandList blurCommandList() { return listCommands(blurCommands); }

namespace {

constexpr GenericCommand blurGenericCommands[] = {
    {kindNew, 8, "cBlur", 0, [](Engine &e, const float *) { return newBlur(e); }},
    {kindDelete, 2, "cBlur", 0, [](Engine &e, const float *) { return deleteSingle(e.table.blur); }},
    {kindStatus, 9, "cBlur", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.blur); }},
};

}  // namespace

constinit const ClassRow blurRow{
    .statement = "blur",
    .kind = 12,
    .listRank = 5,
    .generic = blurGenericCommands,
    .commands = handleBlurCommand,
    .commandList = blurCommandList,
    .draws = {{{RenderPass::background, drawBlurBackground}, {RenderPass::capture, drawBlurCapture}}},
    .teardown = [](Engine &e) { e.table.blur.instance.reset(); },
};

}  // namespace tessary
