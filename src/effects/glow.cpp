// The glow's passes. Main thread, GL context current.
#include "effects/glow.h"

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "effects/screen_pass.h"
#include "resources/texture.h"
#include "scene/object.h"
#include "scene/object_render.h"

namespace tessary {

namespace {

constexpr int lightMapRole = 2;

// Each run function gets args + 1, so a[0] is the command's first value after the instance number.
// Integer settings drop their fraction: 3.9 becomes 3.
constexpr InstanceCommand<cGlow> glowCommands[] = {
    {"active", 1, [](cGlow &g, const float *a) { g.active = a[0] != 0; }},
    {"color", 4, [](cGlow &g, const float *a) {
         for (int i = 0; i < 4; ++i) g.color[i] = a[i];
     }},
    {"settings", 3, [](cGlow &g, const float *a) {
         g.size = truncateToInt(a[0]);
         g.samples = truncateToInt(a[1]);
         g.offset = truncateToInt(a[2]);
     }},
    {"numelems", 1, [](cGlow &g, const float *a) { g.samples = truncateToInt(a[0]); }},
    {"offset", 1, [](cGlow &g, const float *a) { g.offset = truncateToInt(a[0]); }},
};

// Null when there is no glow, it is switched off, or the window has no area. Both passes ask here,
// so the same test decides whether each one runs.
cGlow *activeGlow(Engine &e) {
    cGlow *glow = e.table.glow.instance.get();
    return glow && glow->active && windowHasArea(e) ? glow : nullptr;
}

// Every object lit by its light map alone, over black; face sets without one are black and
// hide what lies behind them.
void drawLightMapView(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) drawObjectFlat(e, *object, lightMapRole);
}

}  // namespace

// The engine must outlive the glow, because the texture goes back to its table. Index 0 means none
// was made.
cGlow::~cGlow() {
    if (texture != 0) freeTexture(*engine, texture);
}

int32_t newGlow(Engine &e) { return e.table.glow.create(e) ? 1 : 0; }

// With no glow present this returns true and result 0 for whatever name it gets, because the
// instance is tested before the keyword.
bool handleGlowCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(glowCommands, e.table.glow.instance.get(), name, args, result);
}

void drawGlowPrepass(Engine &e) {
    cGlow *glow = activeGlow(e);
    if (!glow) return;
    const int32_t cap = e.textureSizeCap;
    // A cap of 0 or less means no limit. With size 512, a cap of 256 gives a side of 256, while a
    // cap of 1024 leaves 512.
    const int32_t side = cap > 0 && cap < glow->size ? cap : glow->size;
    // Leaving here comes before the passes begin, so there is nothing to close.
    if (!ensureEffectTexture(e, glow->texture, side)) return;
    prepareEffectTarget(e, glow->target, glow->texture);
    beginEffectPass(e);
    renderSceneInto(e, glow->target, textureName(e, glow->texture), drawLightMapView, false);
    const ScreenPass pass = beginScreenPass(e, false);
    glColor4f(1, 1, 1, 1);
    // The blur reads the texture that renderSceneInto has just filled, so it must follow it. Of
    // the colour, just the alpha is passed on, as the sample weight.
    blurPasses(e, glow->target, glow->texture, glow->samples, glow->offset, glow->color[3]);
    endScreenPass(pass);
    resizeToWindow(e);
    endEffectPass(e);
}

void drawGlowComposite(Engine &e) {
    const cGlow *glow = activeGlow(e);
    // The texture index is still 0 if the glow was switched on after this frame's prepass, so
    // there may be nothing to add yet.
    if (glow && glow->texture != 0) addOverFrame(e, glow->texture);
}

CommandList glowCommandList() { return listCommands(glowCommands); }

namespace {

// None of these rows takes an argument, since there is a single glow and no slot to choose.
constexpr GenericCommand glowGenericCommands[] = {
    {kindNew, 7, "cGlow", 0, [](Engine &e, const float *) { return newGlow(e); }},
    {kindDelete, 3, "cGlow", 0, [](Engine &e, const float *) { return deleteSingle(e.table.glow); }},
    {kindStatus, 8, "cGlow", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.glow); }},
};

}  // namespace

// Constant initialisation makes the row usable by code that runs during the start-up of other
// files. The prepass fills the texture that the composite adds later in the frame.
constinit const ClassRow glowRow{
    .statement = "glow",
    .kind = 16,
    .listRank = 6,
    .generic = glowGenericCommands,
    .commands = handleGlowCommand,
    .commandList = glowCommandList,
    .draws = {{{RenderPass::prepass, drawGlowPrepass}, {RenderPass::composite, drawGlowComposite}}},
    .teardown = [](Engine &e) { e.table.glow.instance.reset(); },
};

}  // namespace tessary
