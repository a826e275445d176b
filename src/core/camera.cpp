// Camera control. Main thread.
#include "core/camera.h"

#include <cmath>

#include "core/engine.h"
#include "core/gl.h"
#include "scene/object.h"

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

// Places the camera on its orbit from spinYaw and spinPitch, looking at the origin.
void placeOnOrbit(Engine &e) {
    Vec3 &t = e.cameraTranslation;
    e.spinRadius = static_cast<float>(std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z));
    const double yaw = e.spinYaw * degreesToRadians;
    const double pitch = e.spinPitch * degreesToRadians;
    const double r = e.spinRadius;
    t.x = static_cast<float>(std::cos(yaw) * std::cos(pitch) * r);
    t.y = static_cast<float>(std::sin(pitch) * r);
    t.z = static_cast<float>(-(std::sin(yaw) * std::cos(pitch) * r));
    e.cameraRotation = {-e.spinPitch, 90 - e.spinYaw, 0};
    markAllObjectsChanged(e);
}

}  // namespace

void setCameraPosition(Engine &e, float x, float y, float z) {
    e.cameraTranslation = {-x, -y, z};
    markAllObjectsChanged(e);
}

void setCameraRotation(Engine &e, float x, float y, float z) {
    e.cameraRotation = {-x, y, z};
    markAllObjectsChanged(e);
}

void setSpin(Engine &e, float yaw, float pitch) {
    e.spinYaw = yaw + 90;
    e.spinPitch = pitch;
    placeOnOrbit(e);
}

void spinCamera(Engine &e, float yawStep, float pitchStep) {
    e.spinYaw += yawStep;
    e.spinPitch += pitchStep;
    placeOnOrbit(e);
}

void walkCamera(Engine &e, int direction) {
    const Vec3 before = e.cameraTranslation;
    const double pitch = e.cameraRotation.x * degreesToRadians;
    const double yaw = e.cameraRotation.y * degreesToRadians;
    const double step = e.moveSpeed * direction;
    Vec3 t = before;
    t.x = static_cast<float>(t.x - std::sin(yaw) * step * std::cos(pitch));
    t.z = static_cast<float>(t.z + std::cos(yaw) * step * std::cos(pitch));
    setCameraPosition(e, -t.x, -t.y, t.z);
    if (e.vertical) {
        t.y = static_cast<float>(t.y + step * std::sin(pitch));
        setCameraPosition(e, -t.x, -t.y, t.z);
    }
    if (e.collide) collideCamera(e, e.cameraTranslation, before);
}

bool collideCamera(Engine &e, Vec3 &newT, const Vec3 &oldT) {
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

void mouseLook(Engine &e) {
    if (e.mouseX == e.mousePrevX && e.mouseY == e.mousePrevY) return;
    const float dx = static_cast<float>(e.mouseX - e.mousePrevX);
    const float dy = static_cast<float>(e.mouseY - e.mousePrevY);
    const float t = e.turnSpeed;
    if (e.focus == -2) {
        if (dx != 0) spinCamera(e, -dx * t, 0);
        if (dy != 0) spinCamera(e, 0, -dy * t);
    } else if (e.focus == -1) {
        const Vec3 &r = e.cameraRotation;
        if (dy != 0) setCameraRotation(e, -(r.x + dy * t), r.y, r.z);
        if (dx != 0) setCameraRotation(e, -r.x, r.y + dx * t, r.z);
    } else if (cObject *object = e.table.objects.at(e.focus)) {
        object->rotation.x += dy * t;
        object->rotation.y += dx * t;
        rebuildMatrix(*object);
        object->update = true;
    }
    e.mousePrevX = e.mouseX;
    e.mousePrevY = e.mouseY;
}

int pickCenterObject(Engine &e) {
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLfloat depth = 1;
    glReadPixels(e.windowWidth / 2, e.windowHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble x = 0, y = 0, z = 0;
    gluUnProject(e.windowWidth * 0.5, e.windowHeight * 0.5, depth, modelview, projection, e.viewport, &x, &y, &z);
    const auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (isSolid(object) && insideOrOn(boundsOf(object->worldBox, 1), x, y, z)) return i;
    }
    return -1;
}

}  // namespace tessary
