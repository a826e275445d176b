// Camera control. Main thread.
#include "core/camera.h"

#include <cmath>

#include "core/class_row.h"
#include "core/engine.h"
#include "core/gl.h"

namespace tessary {

namespace {

// Places the camera on its orbit from spinYaw and spinPitch, looking at the origin.
void placeOnOrbit(Engine &e) {
    Vec3 &t = e.cameraTranslation;
    // The radius is measured afresh from the stored translation, so a walk or a new position
    // between two spins changes the size of the orbit. At the world origin it is 0 and the camera
    // stays there.
    e.spinRadius = static_cast<float>(std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z));
    const double yaw = e.spinYaw * degreesToRadians;
    const double pitch = e.spinPitch * degreesToRadians;
    const double r = e.spinRadius;
    t.x = static_cast<float>(std::cos(yaw) * std::cos(pitch) * r);
    t.y = static_cast<float>(std::sin(pitch) * r);
    t.z = static_cast<float>(-(std::sin(yaw) * std::cos(pitch) * r));
    // The rotation must match the position just stored, or the origin leaves the screen centre.
    // With spinYaw 90 and spinPitch 0, T is (0, 0, -r), so the eye sits at (0, 0, r) and rotation
    // 0 looks along -z at the origin.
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
    // The added 90 makes a yaw of 0 mean the unrotated view, with the eye on the world's +z axis.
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
    // T is the negated eye, so a forward step adds to z: at yaw 0 and pitch 0 the eye moves
    // towards -z. The cosine of the pitch applies even when the height is kept, so looking 60
    // degrees up or down halves the step.
    t.x = static_cast<float>(t.x - std::sin(yaw) * step * std::cos(pitch));
    t.z = static_cast<float>(t.z + std::cos(yaw) * step * std::cos(pitch));
    // setCameraPosition negates x and y, so they are negated here first and t is stored unchanged.
    setCameraPosition(e, -t.x, -t.y, t.z);
    if (e.vertical) {
        t.y = static_cast<float>(t.y + step * std::sin(pitch));
        setCameraPosition(e, -t.x, -t.y, t.z);
    }
    // The translation is passed by reference after it was stored, so the collision hook corrects
    // the camera in place, measuring the move from `before`.
    if (e.collide) collideCamera(e, e.cameraTranslation, before);
}

bool collideCamera(Engine &e, Vec3 &newT, const Vec3 &oldT) { return objectHooks().collide(e, newT, oldT); }

void mouseLook(Engine &e) {
    if (e.mouseX == e.mousePrevX && e.mouseY == e.mousePrevY) return;
    const float dx = static_cast<float>(e.mouseX - e.mousePrevX);
    const float dy = static_cast<float>(e.mouseY - e.mousePrevY);
    const float t = e.turnSpeed;
    // A focus of -2 turns the orbit and -1 the camera itself; other values go to the object hook
    // as an index.
    if (e.focus == -2) {
        if (dx != 0) spinCamera(e, -dx * t, 0);
        if (dy != 0) spinCamera(e, 0, -dy * t);
    } else if (e.focus == -1) {
        // A reference, not a copy: the second call below must see the pitch that the first one
        // stored. The minus on x cancels the one in setCameraRotation.
        const Vec3 &r = e.cameraRotation;
        if (dy != 0) setCameraRotation(e, -(r.x + dy * t), r.y, r.z);
        if (dx != 0) setCameraRotation(e, -r.x, r.y + dx * t, r.z);
    } else {
        objectHooks().turn(e, e.focus, dy * t, dx * t);
    }
    e.mousePrevX = e.mouseX;
    e.mousePrevY = e.mouseY;
}

int pickCenterObject(Engine &e) {
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Depth 1 is the far plane, and it stands if the read fails.
    GLfloat depth = 1;
    glReadPixels(e.windowWidth / 2, e.windowHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble x = 0, y = 0, z = 0;
    gluUnProject(e.windowWidth * 0.5, e.windowHeight * 0.5, depth, modelview, projection, e.viewport, &x, &y, &z);
    return objectHooks().pick(e, x, y, z);
}

}  // namespace tessary
