// The window procedure and the key table's actions. Main thread.
#include "core/input.h"

#include "core/camera.h"
#include "core/class_row.h"
#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "platform/platform.h"
#include "resources/screenshot.h"

namespace tessary {

namespace {

// The words are signed because a pointer position can lie left of or above the client area: 0xFFFF
// is read as -1, not 65535.
int16_t lowWord(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int16_t highWord(uint32_t value) { return static_cast<int16_t>(value >> 16); }

// The select key cycles camera -> picked object -> orbit -> camera.
void cycleFocus(Engine &e) {
    // A focus of -1 is the camera, -2 the orbit, and 0 or more an index into the object table.
    if (e.focus <= -2) {
        e.focus = -1;
    } else if (e.focus == -1) {
        const int picked = pickCenterObject(e);
        // Without a valid object at the centre the focus stays on the camera, so the orbit is
        // reached only by way of an object.
        if (picked >= 0 && e.table.objects.at(picked)) e.focus = picked;
    } else {
        e.focus = -2;
    }
}

void toggleDrawMode(Engine &e) {
    e.defaultPrimitive = e.defaultPrimitive == GL_LINES ? GL_TRIANGLES : GL_LINES;
    objectHooks().setPrimitive(e, e.defaultPrimitive);
}

// The button is -1 or -2, negative so that mouseMove can tell a held button from a key code or 0.
// Setting the previous position to the current one keeps the first move from turning the view by
// the distance travelled before the press.
void buttonDown(Engine &e, uint32_t lParam, int32_t button) {
    e.mouseX = lowWord(lParam);
    e.mouseY = highWord(lParam);
    e.inputState = button;
    e.mousePrevX = e.mouseX;
    e.mousePrevY = e.mouseY;
}

}  // namespace

// The first match wins: if two actions share a code, only the one tested earlier runs.
void keyAction(Engine &e, int32_t code) {
    if (!e.running || !e.keyboardEnabled) return;
    const KeyTable &k = e.keys;
    const Vec3 &r = e.cameraRotation;
    if (code == k.keyDown) {
        walkCamera(e, 1);
    } else if (code == k.keyUp) {
        walkCamera(e, -1);
    } else if (code == k.keyRight) {
        setCameraRotation(e, -r.x, r.y + e.turnSpeed, r.z);
    } else if (code == k.keyLeft) {
        setCameraRotation(e, -r.x, r.y - e.turnSpeed, r.z);
    } else if (code == k.keyShot) {
        saveScreenshot(e);
    } else if (code == k.keyQuit) {
        platform::postClose(e.window);
    } else if (code == k.keySelect) {
        cycleFocus(e);
    } else if (code == k.keyDrawMode) {
        toggleDrawMode(e);
    } else if (code == k.keyGeometry) {
        // Steps through 0, 1, 2, 3 and 4 and then returns to 0.
        e.geometryMode = e.geometryMode >= 4 ? 0 : e.geometryMode + 1;
    } else if (code == k.keyStereo) {
        e.stereo = !e.stereo;
    } else if (code == k.keyStats) {
        e.showStats = !e.showStats;
    } else if (code == k.keyEyeAngleDown) {
        e.stereoEyeAngle = static_cast<float>(e.stereoEyeAngle - 0.01);
    } else if (code == k.keyEyeAngleUp) {
        e.stereoEyeAngle = static_cast<float>(e.stereoEyeAngle + 0.01);
    } else if (code == k.keyEyeOffsetDown) {
        e.stereoEyeOffset = static_cast<float>(e.stereoEyeOffset - 0.05);
    } else if (code == k.keyEyeOffsetUp) {
        e.stereoEyeOffset = static_cast<float>(e.stereoEyeOffset + 0.05);
    }
}

// Once running is false every message is ignored, including those still queued after a close.
void windowProcedure(Engine &e, const platform::Message &message) {
    if (!e.running) return;
    using platform::MessageType;
    switch (message.type) {
    case MessageType::size:
        glFlush();
        // A size message can come while there is no context, and resize would then have nothing to
        // make current.
        if (e.glContext) resize(e, -1, -1, 0);
        break;
    case MessageType::close:
        e.running = false;
        platform::postQuit();
        break;
    case MessageType::keyDown:
        keyAction(e, static_cast<int32_t>(message.wParam));
        // Key codes and buttons share inputState, so a key pressed during a drag replaces the
        // negative button value and mouse look stops until the next button press.
        e.inputState = static_cast<int32_t>(message.wParam);
        break;
    case MessageType::mouseMove:
        // Mouse look runs only while a button is held.
        if (e.inputState >= 0) break;
        e.mouseX = lowWord(message.lParam);
        e.mouseY = highWord(message.lParam);
        if (e.keyboardEnabled) mouseLook(e);
        break;
    case MessageType::leftDown:
        buttonDown(e, message.lParam, -1);
        break;
    case MessageType::rightDown:
        buttonDown(e, message.lParam, -2);
        break;
    case MessageType::leftUp:
    case MessageType::rightUp:
        // Releasing either button ends mouse look, even if the other one is still held.
        e.inputState = 0;
        break;
    case MessageType::wheel:
        // The wheel's step, read as an unsigned 16-bit number: +120 forward, anything
        // above (a back notch, or several notches at once) back.
        keyAction(e, (message.wParam >> 16) > 120 ? e.keys.keyUp : e.keys.keyDown);
        break;
    case MessageType::quit:
        break;
    }
}

}  // namespace tessary
