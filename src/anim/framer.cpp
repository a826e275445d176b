// The key-frame animator: keys, tangents, Hermite interpolation, the frame loop's animator
// step and the path overlay. Main thread.
#include "anim/framer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "resources/font.h"
#include "scene/object.h"

namespace tessary {

namespace {

bool isFinite(const Vec3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Appends a key `step` frames after the most recent one (the first key at frame 0, its step
// ignored). Refused while fewer than `room` more keys fit, or when the frame number would
// leave its 16-bit range: a key there could not keep its place in the path.
bool appendKey(cFramer &f, int32_t step, const Vec3 &position, const Vec3 &rotation, int room) {
    if (static_cast<int>(f.keys.size()) + room > maxFramerKeys) return false;
    const int64_t frame = f.keys.empty() ? 0 : int64_t{f.totalFrames} + step;
    if (frame < INT16_MIN || frame > INT16_MAX - (room - 1)) return false;
    f.totalFrames = static_cast<int16_t>(frame);
    FramerKey key;
    key.frame = f.totalFrames;
    key.position = position;
    key.rotation = rotation;
    f.keys.push_back(key);
    return true;
}

// "addkey" and "total": count keys `step` frames apart, at zero position and rotation,
// keeping room for the closing key that prepare appends.
void appendScriptKeys(cFramer &f, int32_t count, int32_t step) {
    for (int32_t k = 0; k < count; ++k)
        if (!appendKey(f, step, {}, {}, 2)) return;
}

// The first and last key's tangent is the key's own value (not zero); keys 1 .. n-3 take
// the difference of their neighbours scaled by the tension; key n-2 keeps its tangent.
void computeTangents(std::vector<FramerKey> &keys, Vec3 FramerKey::*value, Vec3 FramerKey::*tangent, float tension) {
    const size_t n = keys.size();
    keys[0].*tangent = keys[0].*value;
    for (size_t k = 1; k + 2 < n; ++k) keys[k].*tangent = (keys[k + 1].*value - keys[k - 1].*value) * tension;
    keys[n - 1].*tangent = keys[n - 1].*value;
}

// The Hermite curve between keys a and b at u in 0..1.
Vec3 hermite(const FramerKey &a, const FramerKey &b, Vec3 FramerKey::*value, Vec3 FramerKey::*tangent, float u) {
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 1 - 3 * u2 + 2 * u3, h01 = 3 * u2 - 2 * u3, h10 = u - 2 * u2 + u3, h11 = u3 - u2;
    const Vec3 &p0 = a.*value, &p1 = b.*value, &m0 = a.*tangent, &m1 = b.*tangent;
    return {h00 * p0.x + h01 * p1.x + h10 * m0.x + h11 * m1.x, h00 * p0.y + h01 * p1.y + h10 * m0.y + h11 * m1.y,
            h00 * p0.z + h01 * p1.z + h10 * m0.z + h11 * m1.z};
}

// The key that ends the segment of the current frame: the first key from 1 on whose frame
// is not below it, or the last key when frames edited out of order leave none.
size_t segmentEnd(const cFramer &f) {
    const size_t last = f.keys.size() - 1;
    size_t i = 1;
    while (i < last && f.keys[i].frame < f.currentFrame) ++i;
    return i;
}

// Where the current frame lies between keys a and b. A segment of no length, or one that
// runs backwards, stands at its end key; frames beyond either key are held at that key.
float segmentPosition(const cFramer &f, const FramerKey &a, const FramerKey &b) {
    const int32_t length = int32_t{b.frame} - a.frame;
    if (length <= 0) return 1;
    return std::clamp(static_cast<float>(f.currentFrame - a.frame) / static_cast<float>(length), 0.0f, 1.0f);
}

// A period of 0 acts on every pass; a negative one is refused and the period kept.
void setInterval(cFramer &f, float value) {
    const int32_t interval = truncateToInt(value);
    if (interval >= 0) f.interval = interval;
}

// "frames", "position" and "rotation": key a, when it exists.
FramerKey *keyAt(cFramer &f, float index) {
    const int32_t k = truncateToInt(index);
    return k >= 0 && k < static_cast<int32_t>(f.keys.size()) ? &f.keys[k] : nullptr;
}

// Key values that are not finite would carry into the target; they are refused.
void setKeyValue(cFramer &f, const float *a, Vec3 FramerKey::*field) {
    const Vec3 value{a[1], a[2], a[3]};
    FramerKey *key = keyAt(f, a[0]);
    if (key && isFinite(value)) key->*field = value;
}

void setTension(float &tension, float value) {
    if (std::isfinite(value)) tension = value;
}

constexpr InstanceCommand<cFramer> framerCommands[] = {
    {"active", 1, [](cFramer &f, const float *a) { f.active = truncateToInt(a[0]) != 0; }},
    {"object", 1, [](cFramer &f, const float *a) { f.target = truncateToInt(a[0]); }},
    {"speed", 1, [](cFramer &f, const float *a) { setInterval(f, a[0]); }},
    {"loop", 1, [](cFramer &f, const float *a) { f.loop = a[0] != 0.0f; }},
    {"start", 0, [](cFramer &f, const float *) { prepareFramer(f); }},
    {"total", 2, [](cFramer &f, const float *a) { appendScriptKeys(f, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"addkey", 1, [](cFramer &f, const float *a) { appendScriptKeys(f, 1, truncateToInt(a[0])); }},
    {"frames", 2, [](cFramer &f, const float *a) {
         if (FramerKey *key = keyAt(f, a[0])) key->frame = static_cast<int16_t>(truncateToInt(a[1]));
     }},
    {"position", 4, [](cFramer &f, const float *a) { setKeyValue(f, a, &FramerKey::position); }},
    {"rotation", 4, [](cFramer &f, const float *a) { setKeyValue(f, a, &FramerKey::rotation); }},
    {"trimangle", 1, [](cFramer &f, const float *a) { setTension(f.rotationTension, a[0]); }},
    {"trimpos", 1, [](cFramer &f, const float *a) { setTension(f.positionTension, a[0]); }},
    {"freeangle", 1, [](cFramer &f, const float *a) { f.freeAngle = a[0] != 0.0f; }},
};

// Writes a produced frame into the target: an object (script z negated, as its commands
// store it), the camera (the eye's x and y negated), or nothing for an index that names
// no object. A pose that overflowed to infinity or NaN is never written.
void applyPose(Engine &e, const cFramer &f, const FramerPose &pose) {
    const Vec3 &p = pose.position, &r = pose.rotation;
    if (!isFinite(p) || (!f.freeAngle && !isFinite(r))) return;
    if (f.target < 0) {
        e.cameraTranslation = {-p.x, -p.y, p.z};
        if (!f.freeAngle) e.cameraRotation = {-r.x, r.y, r.z};
        markAllObjectsChanged(e);
        return;
    }
    cObject *object = e.table.objects.at(f.target);
    if (!object) return;
    object->position = {p.x, p.y, -p.z};
    if (!f.freeAngle) object->rotation = {r.x, r.y, -r.z};
    rebuildMatrix(*object);
    object->update = true;
}

// Expects the overlay state (depth writes and lighting off); leaves blending off and
// culling on.
void drawPath(Engine &e, const cFramer &f) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    if (f.target < 0) glColor4f(1, 1, 0, 1);
    else glColor4f(0, 1, 0, 1);
    glBegin(GL_LINE_STRIP);
    for (const FramerKey &key : f.keys) glVertex3f(key.position.x, key.position.y, -key.position.z);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    char label[40];
    for (size_t k = 0; k < f.keys.size(); ++k) {
        if (f.target < 0) std::snprintf(label, sizeof label, "cam pos %d", static_cast<int>(k));
        else std::snprintf(label, sizeof label, "obj %d pos %d", static_cast<int>(f.target), static_cast<int>(k));
        const Vec3 &p = f.keys[k].position;
        drawLabel(e, {p.x, p.y, -p.z}, 0.2f, label, 1, 1, 1, 1);
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

}  // namespace

cFramer::cFramer(Engine &owner, int32_t target) : target(target), engine(&owner), nextUpdate(owner.now) {}

int createFramer(Engine &engine, int32_t target) { return engine.table.framers.create(engine, target); }

bool handleFramerCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(framerCommands, e.table.framers.at(truncateToInt(args[0])), name, args, result);
}

void prepareFramer(cFramer &f) {
    if (f.keys.size() < 2) return;
    if (!f.prepared) {
        const FramerKey last = f.keys.back();
        appendKey(f, 1, last.position, last.rotation, 1);
    }
    computeTangents(f.keys, &FramerKey::position, &FramerKey::positionTangent, f.positionTension);
    computeTangents(f.keys, &FramerKey::rotation, &FramerKey::rotationTangent, f.rotationTension);
    f.prepared = true;
    f.active = true;
    f.currentFrame = 0;
}

bool advanceFramer(cFramer &f, int32_t now, FramerPose &pose) {
    if (!f.active) return false;
    if (!clock::reached(static_cast<uint32_t>(now), static_cast<uint32_t>(f.nextUpdate))) return false;
    f.nextUpdate = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(f.interval));
    if (!f.prepared) prepareFramer(f);
    // Without two keys there is no path, looping or not.
    if (f.keys.size() < 2) {
        f.active = false;
        return false;
    }
    if (f.currentFrame >= f.totalFrames) {
        if (!f.loop) {
            f.active = false;
            return false;
        }
        prepareFramer(f);
    }
    const size_t i = segmentEnd(f);
    const FramerKey &a = f.keys[i - 1], &b = f.keys[i];
    const float u = segmentPosition(f, a, b);
    pose.position = hermite(a, b, &FramerKey::position, &FramerKey::positionTangent, u);
    if (!f.freeAngle) pose.rotation = hermite(a, b, &FramerKey::rotation, &FramerKey::rotationTangent, u);
    f.currentFrame += 1;
    return true;
}

void advanceFramers(Engine &e) {
    auto &framers = e.table.framers;
    for (int i = 0; i < framers.count; ++i) {
        cFramer *framer = framers.at(i);
        FramerPose pose;
        if (framer && advanceFramer(*framer, e.now, pose)) applyPose(e, *framer, pose);
    }
}

void drawAnimatorPaths(Engine &e) {
    auto &framers = e.table.framers;
    for (int i = 0; i < framers.count; ++i)
        if (const cFramer *framer = framers.at(i)) drawPath(e, *framer);
}

CommandList framerCommandList() { return listCommands(framerCommands); }

namespace {

// Mode 4 of the geometry overlay: the animators' paths.
void drawFramerOverlay(Engine &e) {
    if (e.geometryMode == 4) drawAnimatorPaths(e);
}

constexpr GenericCommand framerGenericCommands[] = {
    {kindNew, 0, "cFramer", 1, [](Engine &e, const float *a) { return createFramer(e, truncateToInt(a[0])); }},
    {kindDelete, 14, "cFramer", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.framers, a); }},
    {kindStatus, 0, "cFramer", 1, [](Engine &e, const float *a) { return activeFlag(e.table.framers, a); }},
};

}  // namespace

constinit const ClassRow framerRow{
    .statement = "framer",
    .kind = 8,
    .listRank = 14,
    .generic = framerGenericCommands,
    .commands = handleFramerCommand,
    .commandList = framerCommandList,
    .update = advanceFramers,
    .draws = {{{RenderPass::geometryOverlay, drawFramerOverlay}}},
    .teardown = [](Engine &e) { freeRange(e.table.framers); },
};

}  // namespace tessary
