// The camera model: stored translation and rotation, walking with collision, mouse look,
// the orbit and picking the object at the screen centre. Main thread.
//
// The view transform rotates by cameraRotation R (x, then y, then z) and then translates by
// cameraTranslation T, so the eye sits at -T in world coordinates. A script position
// (x, y, z) is stored as T = (-x, -y, z): the script's z axis points along the world's -z.
#pragma once

#include "core/types.h"

namespace tessary {

struct Engine;

void setCameraPosition(Engine &engine, float x, float y, float z);  // T = (-x, -y, z)
void setCameraRotation(Engine &engine, float x, float y, float z);  // R = (-x, y, z)
// Puts the camera on its orbit around the world origin at its current distance.
void setSpin(Engine &engine, float yaw, float pitch);
void spinCamera(Engine &engine, float yawStep, float pitchStep);
// One key step forward (direction 1) or back (-1) along the view, with collision when set.
void walkCamera(Engine &engine, int direction);
// Undoes the axes of a move that would enter an object's box; true when one was hit.
bool collideCamera(Engine &engine, Vec3 &newT, const Vec3 &oldT);
// Turns the camera, the orbit or the focused object by the mouse's move since the last step.
void mouseLook(Engine &engine);
// The object whose box holds the scene point at the screen centre, or -1.
int pickCenterObject(Engine &engine);

}  // namespace tessary
