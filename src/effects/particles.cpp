// Particle emitters: creation, the command table, and the step-and-draw of the transparent
// pass. Main thread. Every random number comes from the engine's main-thread generator, in
// a fixed order per birth, so a scene on the fixed-step clock repeats exactly.
#include "effects/particles.h"

#include <algorithm>

#include "core/clock.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "core/frustum.h"
#include "core/gl.h"
#include "core/gl_extensions.h"
#include "core/random.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "resources/texture.h"
#include "scene/object.h"

namespace tessary {

namespace {

// The vertex array holds a billboard per particle for every emission point, up to this
// many; a larger pool gets room for one step.
constexpr int64_t maxBatchBillboards = 16384;

// Texture coordinates of the corners of every billboard, in drawing order.
constexpr float cornerS[4] = {0, 1, 1, 0};
constexpr float cornerT[4] = {1, 1, 0, 0};

int16_t to16(float value) { return static_cast<int16_t>(truncateToInt(value)); }

// Room for one billboard per particle and emission point, within the batch limit.
void sizeBillboards(cParticle &p) {
    const int64_t wanted = int64_t{p.total} * std::max<int16_t>(p.pointCount, 1);
    const int64_t billboards = std::max<int64_t>(p.total, std::min(wanted, maxBatchBillboards));
    const size_t kept = p.billboards.size();
    p.billboards.resize(4 * billboards);
    for (size_t i = kept; i < p.billboards.size(); ++i) {
        p.billboards[i].s = cornerS[i % 4];
        p.billboards[i].t = cornerT[i % 4];
    }
    p.billboardCount = 0;
}

// ---- Births. Each draw takes the next number of the main thread's generator. ----

int32_t draw(const cParticle &p) { return nextRandom(p.engine->randomState); }

// 1 .. lifeMax ticks. A lifeMax of 0 gives every particle one tick.
int32_t randomLife(const cParticle &p) {
    const int32_t r = draw(p);
    return (p.lifeMax == 0 ? 0 : r % p.lifeMax) + 1;
}

// "casual": a new start colour for the emitter, red, green, blue in that order.
void pickCasualColour(cParticle &p) {
    for (int c = 0; c < 3; ++c) p.color1[c] = float(draw(p) % 101) / 100;
    p.color1[3] = 1;
}

void startColour(const cParticle &p, Particle &q) {
    q.accumulated = {};
    for (int c = 0; c < 4; ++c) {
        q.color[c] = p.color1[c];
        q.colorStep[c] = (p.color2[c] - p.color1[c]) / float(q.life);
    }
}

// A whole-number offset into the box edge `edge` around `centre`. An edge whose span
// truncates to 0 (between -2 and 0) puts every birth on the box's lower side.
float boxCoordinate(const cParticle &p, float centre, float edge) {
    const int32_t span = truncateToInt(edge + 1);
    const int32_t r = draw(p);
    return float(span == 0 ? 0 : r % span) + centre - edge / 2;
}

float randomVelocity(const cParticle &p) { return (float(draw(p) % 100) / 50 - 1) * p.radius; }

void giveBirth(cParticle &p, Particle &q, const Vec3 &origin) {
    q.life = randomLife(p);
    if (p.casual) pickCasualColour(p);
    if (p.single) return;
    startColour(p, q);
    q.position.x = boxCoordinate(p, origin.x, p.volume.x);
    q.position.y = boxCoordinate(p, origin.y, p.volume.y);
    q.position.z = boxCoordinate(p, origin.z, p.volume.z);
    q.velocity.x = randomVelocity(p);
    q.velocity.y = randomVelocity(p);
    q.velocity.z = randomVelocity(p);
}

// One update tick: age, move by the velocity from before this tick, accelerate, fade.
void advance(const cParticle &p, Particle &q) {
    q.life -= p.lifeDecrement;
    q.position.x += q.velocity.x + p.direction.x + q.accumulated.x;
    q.position.y += q.velocity.y + p.direction.y + q.accumulated.y;
    q.position.z += q.velocity.z + p.direction.z + q.accumulated.z;
    q.accumulated.x += p.acceleration.x;
    q.accumulated.y += p.acceleration.y;
    q.accumulated.z += p.acceleration.z;
    for (int c = 0; c < 4; ++c) q.color[c] += q.colorStep[c];
}

// The four corners position - R + U, + R + U, + R - U, - R - U.
void writeBillboard(BillboardVertex *corner, const Particle &q, const Vec3 &r, const Vec3 &u) {
    const Vec3 &p = q.position;
    corner[0].position = {p.x - r.x + u.x, p.y - r.y + u.y, p.z - r.z + u.z};
    corner[1].position = {p.x + r.x + u.x, p.y + r.y + u.y, p.z + r.z + u.z};
    corner[2].position = {p.x + r.x - u.x, p.y + r.y - u.y, p.z + r.z - u.z};
    corner[3].position = {p.x - r.x - u.x, p.y - r.y - u.y, p.z - r.z - u.z};
    for (int k = 0; k < 4; ++k) std::copy_n(q.color, 4, corner[k].color);
}

// ---- Commands: a[0..3] are a1..a4. ----

void setColour(float *colour, const float *a) {
    colour[0] = a[0];
    colour[1] = a[1];
    colour[2] = a[2];
    colour[3] = 1;
}

// "rgb1": immortal particles take the new colour at once.
void setStartColour(cParticle &p, const float *a) {
    setColour(p.color1, a);
    if (p.lifeDecrement != 0) return;
    for (Particle &q : p.pool) std::copy_n(p.color1, 4, q.color);
}

void setDepthTest(cParticle &p, const float *a) {
    const int32_t value = truncateToInt(a[0]);
    if (value == 0 || value == 1) p.depthTest = value;
}

// "single": places particle a1 at origin + (a2, a3, a4) and gives it a life and the start
// colour; its velocity stays.
void placeSingle(cParticle &p, const float *a) {
    const int32_t index = truncateToInt(a[0]);
    if (index < 0 || index >= p.total) return;
    p.single = true;
    Particle &q = p.pool[index];
    q.position = {p.origin.x + a[1], p.origin.y + a[2], p.origin.z + a[3]};
    q.life = randomLife(p);
    if (p.casual) pickCasualColour(p);
    startColour(p, q);
}

// "add": attaches the emitter to object a1 and appends the point (group a2, vertex a3).
void addPoint(cParticle &p, const float *a) {
    p.object = truncateToInt(a[0]);
    if (p.pointCount >= maxEmissionPoints) return;
    p.points[p.pointCount] = {to16(a[1]), to16(a[2])};
    p.offsets[p.pointCount] = {};
    p.pointCount += 1;
    sizeBillboards(p);
}

void setOffset(cParticle &p, const float *a) {
    const int32_t index = truncateToInt(a[0]);
    if (index < 0 || index >= emissionPointSlots) return;
    p.offsets[index] = {float(to16(a[1])), float(to16(a[2])), float(to16(a[3]))};
}

constexpr InstanceCommand<cParticle> particleCommands[] = {
    {"active", 1, [](cParticle &p, const float *a) { p.active = truncateToInt(a[0]) != 0; }},
    {"total", 1, [](cParticle &p, const float *a) { setParticleTotal(p, truncateToInt(a[0])); }},
    {"rgb1", 3, setStartColour},
    {"rgb2", 3, [](cParticle &p, const float *a) { setColour(p.color2, a); }},
    {"size", 1, [](cParticle &p, const float *a) { p.size = a[0]; }},
    {"test", 1, setDepthTest},
    {"blend", 1, [](cParticle &p, const float *a) { p.additive = truncateToInt(a[0]) != 0; }},
    {"texture", 1, [](cParticle &p, const float *a) { p.texture = to16(a[0]); }},
    {"life", 1, [](cParticle &p, const float *a) { p.lifeMax = to16(a[0]); }},
    {"dead", 1, [](cParticle &p, const float *a) { p.lifeDecrement = a[0] != 0 ? 1 : 0; }},
    {"direct", 3, [](cParticle &p, const float *a) { p.direction = {a[0], a[1], a[2]}; }},
    {"accel", 3, [](cParticle &p, const float *a) { p.acceleration = {a[0], a[1], a[2]}; }},
    {"radius", 1, [](cParticle &p, const float *a) { p.radius = a[0]; }},
    {"speed", 1, [](cParticle &p, const float *a) { p.period = to16(a[0]); }},
    {"volume", 3, [](cParticle &p, const float *a) { p.volume = {2 * a[0], 2 * a[1], 2 * a[2]}; }},
    {"casual", 1, [](cParticle &p, const float *a) { p.casual = a[0] != 0; }},
    {"single", 4, placeSingle},
    {"space", 1, [](cParticle &p, const float *a) { p.worldSpace = a[0] == 0; }},
    {"add", 3, addPoint},
    {"offset", 4, setOffset},
    {"position", 3, [](cParticle &p, const float *a) { p.origin = {a[0], a[1], -a[2]}; }},
    {"rotation", 3, [](cParticle &p, const float *a) { p.rotation = {a[0], a[1], a[2]}; }},
};

// ---- Drawing. ----

// The camera's right and up axes in the current modelview's frame, scaled by the size.
void billboardAxes(const cParticle &p, Vec3 &right, Vec3 &up) {
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = {p.size * m[0], p.size * m[4], p.size * m[8]};
    up = {p.size * m[1], p.size * m[5], p.size * m[9]};
}

// Points the client arrays at the emitter's vertex array; endBillboards restores them.
void beginBillboards(const cParticle &p) {
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (ext.glBindBufferARB) ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (ext.glClientActiveTextureARB) ext.glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const BillboardVertex *v = p.billboards.data();
    constexpr GLsizei stride = sizeof(BillboardVertex);
    glTexCoordPointer(2, GL_FLOAT, stride, v ? &v->s : nullptr);
    glColorPointer(4, GL_FLOAT, stride, v ? v->color : nullptr);
    glVertexPointer(3, GL_FLOAT, stride, v ? &v->position : nullptr);
}

void endBillboards() { glPopClientAttrib(); }

// True when the box around the billboards written so far meets the view frustum, whose
// planes are in the coordinates the billboards were written in.
bool billboardsInView(const Engine &e, const cParticle &p) {
    Vec3 low = p.billboards[0].position, high = low;
    for (int32_t i = 1; i < 4 * p.billboardCount; ++i) {
        const Vec3 &v = p.billboards[i].position;
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    CornerBox box;
    for (int k = 0; k < 8; ++k) box.corners[k] = {k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z};
    return boxInFrustum(e, box);
}

// Draws the billboards written so far with one call, in the order they were written; with
// cullByBounds nothing when they all lie outside the view.
void drawBillboards(Engine &e, cParticle &p, bool cullByBounds = false) {
    if (p.billboardCount == 0) return;
    if (!cullByBounds || billboardsInView(e, p)) {
        glDrawArrays(GL_QUADS, 0, 4 * p.billboardCount);
        e.trianglesDrawn += 2 * p.billboardCount;
    }
    p.billboardCount = 0;
}

// A free emitter: its rotation, then one step from its origin.
void drawFree(Engine &e, cParticle &p, bool tick) {
    glPushMatrix();
        glRotatef(p.rotation.x, 1, 0, 0);
        glRotatef(p.rotation.y, 0, 1, 0);
        glRotatef(p.rotation.z, 0, 0, 1);
        Vec3 right, up;
        billboardAxes(p, right, up);
        stepParticles(p, p.origin, right, up, tick);
        drawBillboards(e, p);
    glPopMatrix();
}

// The vertex of an emission point, or null when the object has no such group or vertex, or
// (seenOnly) the group was not seen this frame.
const Vec3 *emissionVertex(const cObject &o, const EmissionPoint &point, bool seenOnly) {
    if (point.group < 0 || point.group >= int(o.groups.size())) return nullptr;
    const MeshGroup &group = o.groups[point.group];
    if ((seenOnly && !group.visible) || point.vertex < 0 || point.vertex >= int(group.positions.size())) return nullptr;
    return &group.positions[point.vertex];
}

Vec3 transformPoint(const float *m, const Vec3 &v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

// An attached emitter: one step from every emission point of its object. Nothing when the
// object is missing or inactive. Particles in the object's frame are seen with it: they
// step and draw only from groups seen this frame. A world-space trail does not depend on
// the view: every point emits, and the billboards are drawn unless they all lie out of view.
void drawAttached(Engine &e, cParticle &p, bool tick) {
    const cObject *o = e.table.objects.at(p.object);
    if (!o || !o->active || (!p.worldSpace && !o->visible)) return;
    if (!p.worldSpace) pushTransform(*o);
    Vec3 right, up;
    billboardAxes(p, right, up);
    const int32_t capacity = int32_t(p.billboards.size() / 4);
    for (int k = 0; k < p.pointCount; ++k) {
        const Vec3 *vertex = emissionVertex(*o, p.points[k], !p.worldSpace);
        if (!vertex) continue;
        const Vec3 &offset = p.offsets[k];
        p.origin = {vertex->x + offset.x, vertex->y + offset.y, vertex->z + offset.z};
        if (p.worldSpace) p.origin = transformPoint(o->matrix, p.origin);
        if (p.billboardCount + p.total > capacity) drawBillboards(e, p, p.worldSpace);
        stepParticles(p, p.origin, right, up, tick);
    }
    drawBillboards(e, p, p.worldSpace);
    if (!p.worldSpace) glPopMatrix();
}

}  // namespace

cParticle::cParticle(Engine &owner) : nextUpdate(tickAfter(owner.now, 10)), engine(&owner) {
    setParticleTotal(*this, 50);
}

int createParticle(Engine &e) { return e.table.particles.create(e); }

void setParticleTotal(cParticle &p, int32_t total) {
    p.total = static_cast<int16_t>(std::clamp(total, 0, maxParticles));
    p.pool.assign(p.total, Particle{});
    sizeBillboards(p);
}

bool handleParticleCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(particleCommands, e.table.particles.at(truncateToInt(args[0])), name, args, result);
}

void drawParticles(Engine &e) {
    auto &emitters = e.table.particles;
    for (int i = 0; i < emitters.count; ++i)
        if (cParticle *p = emitters.at(i)) drawEmitter(e, *p);
}

int32_t drawEmitter(Engine &e, cParticle &p) {
    if (!p.active) return 0;
    const bool freeEmitter = p.object == -1;
    // Without the depth test a free emitter whose origin is out of view draws nothing.
    if (freeEmitter && p.depthTest != 1 && !pointInFrustum(e, p.origin)) return 0;
    if (p.depthTest != 1) glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, glTexture(e, p.texture));
    if (!p.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const bool tick = clock::reached(static_cast<uint32_t>(e.now), static_cast<uint32_t>(p.nextUpdate));
    beginBillboards(p);
        if (freeEmitter)
            drawFree(e, p, tick);
        else if (p.object >= 0)
            drawAttached(e, p, tick);
    endBillboards();
    if (tick) p.nextUpdate = tickAfter(e.now, p.period);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    return p.total;
}

void stepParticles(cParticle &p, const Vec3 &origin, const Vec3 &right, const Vec3 &up, bool tick) {
    const int32_t reached = p.rampCursor;
    BillboardVertex *corner = p.billboards.data() + 4 * p.billboardCount;
    int32_t written = 0;
    for (int32_t i = 0; i < p.total; ++i) {
        // The start-up ramp: each step reaches rampStep + 1 particles further.
        if (p.rampCursor < p.total && i > reached + p.rampStep) break;
        p.rampCursor = i + 1;
        Particle &q = p.pool[i];
        if (q.life == 0) {
            giveBirth(p, q, origin);
            continue;
        }
        if (tick) advance(p, q);
        writeBillboard(corner + 4 * written, q, right, up);
        written += 1;
    }
    p.billboardCount += written;
}

CommandList particleCommandList() { return listCommands(particleCommands); }

namespace {

// An emitter, free (a1 = -1) or attached to object a1.
int32_t newParticle(Engine &e, const float *a) {
    const int slot = createParticle(e);
    if (slot >= 0) e.table.particles.at(slot)->object = truncateToInt(a[0]);
    return slot;
}

constexpr GenericCommand particleGenericCommands[] = {
    {kindNew, 2, "cParticle", 1, newParticle},
    {kindDelete, 11, "cParticle", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.particles, a); }},
    {kindStatus, 2, "cParticle", 1, [](Engine &e, const float *a) { return activeFlag(e.table.particles, a); }},
};

}  // namespace

constinit const ClassRow particleRow{
    .statement = "particle",
    .kind = 4,
    .listRank = 8,
    .generic = particleGenericCommands,
    .commands = handleParticleCommand,
    .commandList = particleCommandList,
    .draws = {{{RenderPass::additive, drawParticles}}},
    .teardown = [](Engine &e) { freeRange(e.table.particles); },
};

}  // namespace tessary
