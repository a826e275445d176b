// What core does with the objects, given to it through the object class's row: the update
// marks, the draw primitive and the programs the scene commands set, and the camera's
// collision, picking and mouse-look turn. Main thread.
#include <cmath>

#include "core/class_row.h"
#include "core/engine.h"
#include "resources/programs.h"
#include "scene/object.h"
#include "scene/object_commands.h"

namespace tessary {

namespace {

// Axis-aligned bounds of a box's corners, grown by `margin` on every side.
struct Bounds {
    Vec3 min, max;
};

Bounds boundsOf(const CornerBox &box, float margin) {
    Bounds b{box.corners[0], box.corners[0]};
    for (const Vec3 &c : box.corners) {
        b.min = {std::fmin(b.min.x, c.x), std::fmin(b.min.y, c.y), std::fmin(b.min.z, c.z)};
        b.max = {std::fmax(b.max.x, c.x), std::fmax(b.max.y, c.y), std::fmax(b.max.z, c.z)};
    }
    b.min = {b.min.x - margin, b.min.y - margin, b.min.z - margin};
    b.max = {b.max.x + margin, b.max.y + margin, b.max.z + margin};
    return b;
}

bool strictlyInside(const Bounds &b, float x, float y, float z) {
    return x > b.min.x && x < b.max.x && y > b.min.y && y < b.max.y && z > b.min.z && z < b.max.z;
}

bool insideOrOn(const Bounds &b, double x, double y, double z) {
    return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y && z >= b.min.z && z <= b.max.z;
}

// Objects that take part in picking and collision.
bool isSolid(const cObject *object) { return object && object->active && object->visible; }

void markChanged(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) object->update = true;
}

void setPrimitive(Engine &e, int32_t primitive) {
    for (auto &slot : e.table.objects.slots)
        if (slot) slot->primitive = primitive;
}

void attachObjectProgram(Engine &e, int32_t index, bool fragment, int32_t id) {
    cObject *object = e.table.objects.at(index);
    if (id != -1 && object) attachProgram(e, *object, fragment, id);
}

bool collide(const Engine &e, Vec3 &newT, const Vec3 &oldT) {
    const auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (!isSolid(object)) continue;
        for (const MeshGroup &group : object->groups) {
            if (!group.visible) continue;
            const Bounds box = boundsOf(group.worldBox, 1);
            if (!strictlyInside(box, -newT.x, -newT.y, -newT.z)) continue;
            // Undo only the axes whose move alone enters the box: the camera slides along walls.
            const Vec3 moved = newT;
            if (strictlyInside(box, -moved.x, -oldT.y, -oldT.z)) newT.x = oldT.x;
            if (strictlyInside(box, -oldT.x, -moved.y, -oldT.z)) newT.y = oldT.y;
            if (strictlyInside(box, -oldT.x, -oldT.y, -moved.z)) newT.z = oldT.z;
            return true;
        }
    }
    return false;
}

int32_t pick(const Engine &e, double x, double y, double z) {
    const auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (isSolid(object) && insideOrOn(boundsOf(object->worldBox, 1), x, y, z)) return i;
    }
    return -1;
}

void turn(Engine &e, int32_t index, float pitch, float yaw) {
    cObject *object = e.table.objects.at(index);
    if (!object) return;
    object->rotation.x += pitch;
    object->rotation.y += yaw;
    rebuildMatrix(*object);
    object->update = true;
}

}  // namespace

constinit const ObjectHooks objectClassHooks{
    .markChanged = markChanged,
    .setPrimitive = setPrimitive,
    .attachProgram = attachObjectProgram,
    .collide = collide,
    .pick = pick,
    .turn = turn,
};

}  // namespace tessary
