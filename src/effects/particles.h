// cParticle: a particle emitter. It owns a fixed pool of particles, gives them birth at its
// origin, inside a box around it or at chosen vertices of an object, moves, ages and fades
// them on its update ticks and draws each live one as a textured billboard facing the camera,
// in the transparent pass.
// Main thread. Emitters are owned by the object table's cParticle range (slots 0..198); each
// owns its pool and the vertex array its billboards are drawn from.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

// One pool entry; zero-filled (dead) when the pool is allocated.
struct Particle {
    Vec3 position;            // current position, in the emitter's frame
    Vec3 velocity;            // random velocity chosen at birth, per update tick
    Vec3 accumulated;         // velocity gained from the acceleration since birth
    float color[4] = {};      // current colour RGBA
    float colorStep[4] = {};  // colour change per update tick
    int32_t life = 0;         // remaining update ticks; 0 dead, born when next reached
};

// One corner of a billboard in the emitter's vertex array.
struct BillboardVertex {
    float s = 0, t = 0;   // texture coordinate, fixed per corner
    float color[4] = {};  // the particle's colour
    Vec3 position;        // in the emitter's frame
};

// An emission point of an attached emitter: a vertex of one of the object's mesh groups.
struct EmissionPoint {
    int16_t group = 0;   // MeshGroup index
    int16_t vertex = 0;  // vertex index within that group
};

constexpr int emissionPointSlots = 199;  // "offset" addresses 0..198
constexpr int maxEmissionPoints = 198;   // "add" stops here
constexpr int maxParticles = 32767;      // a pool's largest total

struct cParticle {
    explicit cParticle(Engine &owner);

    Vec3 origin;                 // birth point: "position", or each emission point in turn
    float size = 10;             // billboard half-extent along the camera's right and up axes
    int16_t lifeMax = 20;        // upper bound of a particle's random life, in update ticks
    float radius = 0;            // scale of the random initial velocity
    Vec3 direction;              // added to every particle each update tick ("direct")
    Vec3 acceleration;           // added to each particle's accumulated velocity each tick
    Vec3 rotation;               // degrees about x, then y, then z; free emitters only
    Vec3 volume;                 // full edge lengths of the birth box
    std::vector<Particle> pool;  // total entries
    int32_t rampCursor = 0;      // how far into the pool the start-up ramp has reached
    int32_t rampStep = 1;        // ramp growth term; no command changes it
    bool worldSpace = false;     // attached: points in world coordinates, else the object's frame
    bool casual = false;         // every birth picks a new random start colour
    bool single = false;         // set for good by "single": rebirth only renews the life
    int32_t depthTest = 1;       // 1 depth-tested; 0 not, and a free emitter is frustum-culled
    bool additive = true;        // keep the pass's additive blending; false: alpha blending
    int32_t lifeDecrement = 1;   // subtracted from each life per tick; 0 immortal ("dead")
    int16_t texture = 0;         // texture index, 0 none
    bool active = false;         // drawn only when set
    float color1[4] = {1, 1, 1, 1};  // start colour ("rgb1")
    float color2[4] = {0, 0, 0, 1};  // end colour ("rgb2")
    int32_t object = -1;         // cObject slot the emitter is attached to; -1 free
    std::array<EmissionPoint, emissionPointSlots> points{};
    std::array<Vec3, emissionPointSlots> offsets{};  // added to each point's vertex; whole numbers
    int16_t pointCount = 0;      // emission points in use
    int32_t nextUpdate;          // engine tick at or after which the next update tick happens
    int16_t period = 10;         // milliseconds between update ticks ("speed")
    int16_t total = 0;           // particles in the pool
    Engine *engine;              // owner

    // The billboards of one draw, written by the steps and drawn with one call; sized with
    // the pool and the emission points, never per frame.
    std::vector<BillboardVertex> billboards;  // 4 corners per billboard
    int32_t billboardCount = 0;               // billboards written and not yet drawn
};

// Creates an emitter with its defaults and a pool of 50 in the first empty slot 0..198; the
// slot, or -1 when all are in use.
int createParticle(Engine &engine);
// Reallocates the pool with `total` dead particles: negative counts give an empty pool,
// counts above maxParticles are clamped. The ramp cursor is kept.
void setParticleTotal(cParticle &emitter, int32_t total);
// The emitter commands; false when the name holds no keyword of the table.
bool handleParticleCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The transparent pass's step: every emitter present draws.
void drawParticles(Engine &engine);
// Steps and draws one emitter; its total, or 0 when inactive or culled. Expects the
// transparent pass's state (additive blending, depth writes off, depth test on, lighting
// and fog off) and the frustum planes of the view; leaves that state behind.
int32_t drawEmitter(Engine &engine, cParticle &emitter);
// One step-and-draw from a birth origin, without GL: the start-up ramp, births, the update
// tick when `tick` is set, and one billboard along `right` and `up` per live particle
// reached, appended to the vertex array (which has room for `total` more).
void stepParticles(cParticle &emitter, const Vec3 &origin, const Vec3 &right, const Vec3 &up, bool tick);

// The class's row in the engine's table of classes.
extern const ClassRow particleRow;

}  // namespace tessary
