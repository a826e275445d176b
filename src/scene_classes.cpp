// The table of scene classes: the one place that names every class, in the order the engine
// runs them. Dispatch, the frame loop, clean-up and the command listing walk it. It stands
// above core, which declares it and knows no class: adding a class is its module and its
// line here. Any thread: the rows are constant.
//
// The order decides what is observable: the per-frame updates run animators before the
// surfaces and deformers they move, and within each render pass the classes draw in this
// order (glow before bloom, flares before particles). "delete all" frees in this order: the
// baker first, while the objects whose face sets it holds still exist, objects near the end,
// after everything that follows or reshapes them.
#include "core/class_row.h"
#include "core/engine.h"

#include "anim/framer.h"
#include "bake/radio.h"
#include "effects/bloom.h"
#include "effects/blur.h"
#include "effects/deform.h"
#include "effects/flare.h"
#include "effects/fluid.h"
#include "effects/glow.h"
#include "effects/particles.h"
#include "effects/skybox.h"
#include "effects/texgfx.h"
#include "effects/water.h"
#include "scene/csg.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/object_commands.h"
#include "scene/shadow.h"
#include "script/runner.h"  // the table also holds the script runner

namespace tessary {

namespace {

constexpr const ClassRow *classTable[] = {
    &radioRow,
    &skyboxRow,
    &blurRow,
    &glowRow,
    &bloomRow,
    &framerRow,
    &waterRow,
    &fluidRow,
    &texgfxRow,
    &flareRow,
    &particleRow,
    &deformRow,
    &shadowRow,
    &csgRow,
    &objectRow,
    &lightRow,
};

}  // namespace

std::span<const ClassRow *const> classRows() { return classTable; }

// The object table and the engine's baker own instances of classes: they are made and
// destroyed where every class is known.
ObjectTable::ObjectTable() = default;
ObjectTable::~ObjectTable() = default;
void BakerDeleter::operator()(cRadio *baker) const { delete baker; }

}  // namespace tessary
