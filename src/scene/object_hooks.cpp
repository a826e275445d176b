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
struct AxisBounds {
    Vec3 min, max;
};

AxisBounds axisBoundsOf(const CornerBox &box, float margin) {
    AxisBounds b{box.corners[0], box.corners[0]};
    for (const Vec3 &c : box.corners) {
        b.min = {std::fmin(b.min.x, c.x), std::fmin(b.min.y, c.y), std::fmin(b.min.z, c.z)};
        b.max = {std::fmax(b.max.x, c.x), std::fmax(b.max.y, c.y), std::fmax(b.max.z, c.z)};
    }
    b.min = {b.min.x - margin, b.min.y - margin, b.min.z - margin};
    b.max = {b.max.x + margin, b.max.y + margin, b.max.z + margin};
    return b;
}

bool strictlyInsideBounds(const AxisBounds &b, float x, float y, float z) {
    return x > b.min.x && x < b.max.x && y > b.min.y && y < b.max.y && z > b.min.z && z < b.max.z;
}

bool insideOrOnBounds(const AxisBounds &b, double x, double y, double z) {
    return x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y && z >= b.min.z && z <= b.max.z;
}

// Objects that take part in picking and collision.
bool isSolidObject(const cObject *object) { return object && object->active && object->visible; }

void markObjectsChanged(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) object->update = true;
}

void setObjectsPrimitive(Engine &e, int32_t primitive) {
    for (auto &slot : e.table.objects.slots)
        if (slot) slot->primitive = primitive;
}

void attachProgramToObject(Engine &e, int32_t index, bool fragment, int32_t id) {
    cObject *object = e.table.objects.at(index);
    if (id != -1 && object) attachProgram(e, *object, fragment, id);
}

bool collideWithObjects(const Engine &e, Vec3 &newT, const Vec3 &oldT) {
    const auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (!isSolidObject(object)) continue;
        for (const MeshGroup &group : object->groups) {
            if (!group.visible) continue;
            const AxisBounds box = axisBoundsOf(group.worldBox, 1);
            if (!strictlyInsideBounds(box, -newT.x, -newT.y, -newT.z)) continue;
            // Undo only the axes whose move alone enters the box: the camera slides along walls.
            const Vec3 moved = newT;
            if (strictlyInsideBounds(box, -moved.x, -oldT.y, -oldT.z)) newT.x = oldT.x;
            if (strictlyInsideBounds(box, -oldT.x, -moved.y, -oldT.z)) newT.y = oldT.y;
            if (strictlyInsideBounds(box, -oldT.x, -oldT.y, -moved.z)) newT.z = oldT.z;
            return true;
        }
    }
    return false;
}

int32_t pickObjectAt(const Engine &e, double x, double y, double z) {
    const auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (isSolidObject(object) && insideOrOnBounds(axisBoundsOf(object->worldBox, 1), x, y, z)) return i;
    }
    return -1;
}

void turnObject(Engine &e, int32_t index, float pitch, float yaw) {
    cObject *object = e.table.objects.at(index);
    if (!object) return;
    object->rotation.x += pitch;
    object->rotation.y += yaw;
    rebuildMatrix(*object);
    object->update = true;
}

}  // namespace

constinit const ObjectHooks objectClassHooks{
    .markChanged = markObjectsChanged,
    .setPrimitive = setObjectsPrimitive,
    .attachProgram = attachProgramToObject,
    .collide = collideWithObjects,
    .pick = pickObjectAt,
    .turn = turnObject,
};

}  // namespace tessary
