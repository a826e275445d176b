// Deformers. Main thread: commands between frames, ticks last among the per-frame updates.
// Every change goes through the object's own operations, so its boxes, normals, buffers and
// update mark stay consistent.
#include "effects/deform.h"

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "scene/object.h"
#include "scene/object_commands.h"

namespace tessary {

namespace {

// Runs an object command on the deformer's object, as the script would.
void runObjectCommand(Engine &e, const cDeform &deformer, const char *name, float a1, float a2 = 0, float a3 = 0) {
    const float args[5] = {static_cast<float>(deformer.object), a1, a2, a3, 0};
    int32_t ignored;
    handleObjectCommand(e, name, args, ignored);
}

void scale(cDeform &d, cObject &object) {
    for (float &factor : d.scaleFactor)
        if (factor != 0) factor += d.scaleStep;
    scaleMesh(object, d.scaleFactor[0], d.scaleFactor[1], d.scaleFactor[2]);
}

// Below 1 the alpha draws the face set in the transparent pass, as "blend" does, so that it
// fades; back at 1 the set returns to the pass it had before.
void fade(cDeform &d, FaceSet &set) {
    const float alpha = set.diffuse[3];
    if (alpha < 1 && !d.fading) {
        d.fading = true;
        d.wasTransparent = set.transparent;
        set.transparent = true;
    } else if (alpha >= 1 && d.fading) {
        d.fading = false;
        set.transparent = d.wasTransparent;
    }
}

// Steps the first face set's diffuse colour, then gives every face set its red, green and
// blue ("diffuse"), the first its pass by the new alpha, and the object its transparency
// mark ("alpha").
void blend(Engine &e, cDeform &d, cObject &object) {
    if (object.groups.empty() || object.groups[0].faceSets.empty()) return;
    FaceSet &first = object.groups[0].faceSets[0];
    float *diffuse = first.diffuse;
    for (int i = 0; i < 4; ++i) diffuse[i] += d.colorStep[i];
    runObjectCommand(e, d, "diffuse", diffuse[0], diffuse[1], diffuse[2]);
    fade(d, first);
    runObjectCommand(e, d, "alpha", diffuse[3]);
}

// The third component is subtracted: objects store the script's z negated.
void turnAndMove(cDeform &d, cObject &object) {
    if (d.spinning) {
        object.rotation = {object.rotation.x + d.spin.x, object.rotation.y + d.spin.y, object.rotation.z - d.spin.z};
    }
    if (d.moving) {
        object.position = {object.position.x + d.move.x, object.position.y + d.move.y, object.position.z - d.move.z};
    }
    if (d.spinning || d.moving) {
        rebuildMatrix(object);
        object.update = true;
    }
}

constexpr InstanceCommand<cDeform> deformCommands[] = {
    {"active", 1, [](cDeform &d, const float *a) { d.active = truncateToInt(a[0]) != 0; }},
    {"object", 2, [](cDeform &d, const float *a) {
         d.object = truncateToInt16(a[0]);
         d.period = truncateToInt16(a[1]);
     }},
    {"speed", 1, [](cDeform &d, const float *a) { d.period = truncateToInt16(a[0]); }},
    {"spin", 3, [](cDeform &d, const float *a) {
         d.spin = {a[0], a[1], a[2]};
         d.spinning = true;
     }},
    {"position", 3, [](cDeform &d, const float *a) {
         d.move = {a[0], a[1], a[2]};
         d.moving = true;
     }},
    {"blend", 4, [](cDeform &d, const float *a) {
         for (int i = 0; i < 4; ++i) d.colorStep[i] = a[i];
         d.blending = true;
     }},
    {"scale", 4, [](cDeform &d, const float *a) {
         for (int i = 0; i < 3; ++i) d.scaleFactor[i] = a[i];
         d.scaleStep = a[3];
         d.scaling = true;
     }},
};

}  // namespace

int createDeformer(Engine &engine, int32_t object) {
    const int slot = engine.table.deformers.create();
    if (slot < 0) return -1;
    cDeform &deformer = *engine.table.deformers.at(slot);
    deformer.engine = &engine;
    deformer.object = saturateToInt16(object);
    deformer.nextTick = tickAfter(engine.now, 10);
    return slot;
}

void updateDeformers(Engine &engine) {
    auto &deformers = engine.table.deformers;
    for (int i = 0; i < deformers.count; ++i)
        if (cDeform *deformer = deformers.at(i)) updateDeformer(engine, *deformer);
}

void updateDeformer(Engine &engine, cDeform &deformer) {
    cObject *object = engine.table.objects.at(deformer.object);
    if (!deformer.active || !object || !object->active) return;
    if (!tickReached(engine.now, deformer.nextTick)) return;
    deformer.nextTick = tickAfter(engine.now, deformer.period);
    if (deformer.scaling) scale(deformer, *object);
    if (deformer.blending) blend(engine, deformer, *object);
    turnAndMove(deformer, *object);
}

bool handleDeformCommand(Engine &engine, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(deformCommands, engine.table.deformers.at(truncateToInt(args[0])), name, args, result);
}

CommandList deformCommandList() { return listCommands(deformCommands); }

namespace {

constexpr GenericCommand deformGenericCommands[] = {
    {kindNew, 1, "cDeform", 1, [](Engine &e, const float *a) { return createDeformer(e, truncateToInt(a[0])); }},
    {kindDelete, 13, "cDeform", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.deformers, a); }},
    {kindStatus, 1, "cDeform", 1, [](Engine &e, const float *a) { return activeFlag(e.table.deformers, a); }},
};

}  // namespace

constinit const ClassRow deformRow{
    .statement = "deform",
    .kind = 9,
    .listRank = 12,
    .generic = deformGenericCommands,
    .commands = handleDeformCommand,
    .commandList = deformCommandList,
    .update = updateDeformers,
    .teardown = [](Engine &e) { freeRange(e.table.deformers); },
};

}  // namespace tessary
