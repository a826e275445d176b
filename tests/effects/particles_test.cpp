// Particle emitters without a GL context: new, delete and status, the command table, the
// pool, births, the start-up ramp and the update ticks of one step.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "command_helper.h"
#include "core/engine.h"
#include "core/random.h"
#include "effects/particles.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Class number that dispatch and send take to reach the emitter commands, while kindNew,
// kindDelete and kindStatus take the class name instead.
constexpr uint8_t kindParticle = 4;

// Each test gets its own fixture object and so its own Engine: slots start again at 0, and no
// random state or command carries over from another test.
class Particles : public ::testing::Test {
protected:
    // A new emitter, free by default; its slot.
    int create(float object = -1) { return send(e, kindNew, "cParticle", {object}).result; }
    // Dereferences what at() returns, which is null for a deleted slot, so call it only for a live
    // emitter. The reference stays usable across "total", which replaces the pool inside the
    // emitter and not the emitter.
    cParticle &emitter(int slot) { return *e.table.particles.at(slot); }
    // Sends one command the way a caller would: args[0] is the slot, up to four values follow, and
    // the places left over stay 0. A fifth value would run past the array.
    void command(int slot, const char *name, std::initializer_list<float> a = {}) {
        float args[5] = {float(slot)};
        int i = 1;
        for (float v : a) args[i++] = v;
        // Starts at -1 so that the 0 expected below has to come from dispatch.
        int32_t result = -1;
        // A failing ASSERT returns from this helper only, which is why it is void; the calling
        // test goes on.
        ASSERT_TRUE(dispatch(e, kindParticle, name, args, result)) << name;
        EXPECT_EQ(result, 0) << name;
    }
    // One step from the emitter's origin with the camera's axes along x and y; the number
    // of billboards it wrote.
    int step(cParticle &p, bool tick) {
        // Cleared first, so the number returned belongs to this step alone.
        p.billboardCount = 0;
        stepParticles(p, p.origin, {1, 0, 0}, {0, 1, 0}, tick);
        return p.billboardCount;
    }
    // Steps until the ramp has reached the whole pool and every particle is born.
    void fill(cParticle &p) {
        // The ramp admits two particles per step, so total / 2 + 2 steps cover an odd total as
        // well. No tick is passed: the particles are born but neither move nor age, and tests can
        // still read their birth values.
        for (int i = 0; i <= p.total / 2 + 1; ++i) step(p, false);
    }

    Engine e;
};

void expectVec(const Vec3 &v, float x, float y, float z, const char *what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

}  // namespace

// Status tells whether the emitter is active, not whether it exists: slot 1 gives 0 when new, 1
// after "active" and 0 again once deleted.
TEST_F(Particles, NewDeleteAndStatus) {
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(create(3), 1);
    EXPECT_EQ(emitter(0).object, -1);
    EXPECT_EQ(emitter(1).object, 3);
    EXPECT_EQ(emitter(0).total, 50);
    EXPECT_EQ(emitter(0).pool.size(), 50u);
    EXPECT_EQ(emitter(0).nextUpdate, e.now + 10);
    EXPECT_EQ(e.table.particles.count, 2);

    EXPECT_EQ(send(e, kindStatus, "cParticle", {1}).result, 0);
    command(1, "active", {1});
    EXPECT_EQ(send(e, kindStatus, "cParticle", {1}).result, 1);
    EXPECT_EQ(send(e, kindDelete, "cParticle", {1}).result, 1);
    EXPECT_EQ(e.table.particles.at(1), nullptr);
    EXPECT_EQ(send(e, kindStatus, "cParticle", {1}).result, 0);

    command(1, "active", {1});  // an empty slot: recognised, nothing happens
    EXPECT_FALSE(emitter(0).active) << "the command does not reach another emitter";
    EXPECT_EQ(e.table.particles.count, 1);
    // An unknown name is reported as not recognised, unlike a known name sent to an empty slot.
    EXPECT_FALSE(send(e, kindParticle, "fly", {0}).recognised);
    // Slot 0 is still taken and slot 1 was freed above, so the expected sequence 1 to 198 also
    // shows that a new emitter takes the lowest free slot.
    for (int i = 1; i < 199; ++i) ASSERT_EQ(create(), i);
    EXPECT_EQ(create(), -1) << "all 199 slots in use";
}

// "testsize" contains two keywords, and the size becoming 3 shows that "size" wins over "test".
// Most numbers lose their fraction, so 0.5 switches "active" off, yet "dead" and "space" compare
// the exact value and treat 0.5 as not 0.
TEST_F(Particles, CommandsMatchTheFirstKeywordAndConvertTheirNumbers) {
    struct Row {
        const char *name;
        std::initializer_list<float> args;
        std::function<bool(const cParticle &)> effect;
    };
    // The stored value can differ from the one sent: "volume" is doubled (5 becomes 10) and
    // "position" has its z negated (3 becomes -3), while "direct" and "accel" keep the sign of z.
    const Row rows[] = {
        {"active", {0.5f}, [](const cParticle &p) { return !p.active; }},  // integer part
        {"rgb2", {0.1f, 0.2f, 0.3f}, [](const cParticle &p) {
             return p.color2[0] == 0.1f && p.color2[1] == 0.2f && p.color2[2] == 0.3f && p.color2[3] == 1;
         }},
        {"testsize", {3}, [](const cParticle &p) { return p.size == 3 && p.depthTest == 1; }},
        {"test", {0.9f}, [](const cParticle &p) { return p.depthTest == 0; }},
        {"test", {2}, [](const cParticle &p) { return p.depthTest == 1; }},
        {"blend", {0.5f}, [](const cParticle &p) { return !p.additive; }},
        {"texture", {3.7f}, [](const cParticle &p) { return p.texture == 3; }},
        {"life", {7.9f}, [](const cParticle &p) { return p.lifeMax == 7; }},
        {"dead", {0.5f}, [](const cParticle &p) { return p.lifeDecrement == 1; }},  // exact value
        {"dead", {0}, [](const cParticle &p) { return p.lifeDecrement == 0; }},
        {"casual", {0.5f}, [](const cParticle &p) { return p.casual; }},
        {"space", {0}, [](const cParticle &p) { return p.worldSpace; }},
        {"space", {0.5f}, [](const cParticle &p) { return !p.worldSpace; }},
        {"direct", {1, 2, 3}, [](const cParticle &p) { return p.direction.z == 3; }},
        {"accel", {1, 2, -3}, [](const cParticle &p) { return p.acceleration.z == -3; }},
        {"radius", {4}, [](const cParticle &p) { return p.radius == 4; }},
        {"speed", {1000.5f}, [](const cParticle &p) { return p.period == 1000; }},
        {"volume", {5, 6, 7}, [](const cParticle &p) { return p.volume.x == 10 && p.volume.y == 12 && p.volume.z == 14; }},
        {"position", {1, 2, 3}, [](const cParticle &p) { return p.origin.x == 1 && p.origin.y == 2 && p.origin.z == -3; }},
        {"rotation", {10, 20, 30}, [](const cParticle &p) { return p.rotation.z == 30; }},
        {"add", {2.5f, 1, 5}, [](const cParticle &p) {
             // The first value replaces the emitter's object, here 2.5 cut to 2; the other two
             // become the group and vertex of the new point.
             return p.object == 2 && p.pointCount == 1 && p.points[0].group == 1 && p.points[0].vertex == 5;
         }},
        {"offset", {3, 1.9f, -2.9f, 70000}, [](const cParticle &p) {
             // Fractions are cut toward zero, so -2.9 gives -2, and 70000 wraps to 70000 - 65536 =
             // 4464.
             return p.offsets[3].x == 1 && p.offsets[3].y == -2 && p.offsets[3].z == 4464;  // 16 bits
         }},
        {"offset", {199, 1, 1, 1}, [](const cParticle &p) {
             // Index 199 has no entry, so the command must leave each stored offset at zero.
             for (const Vec3 &o : p.offsets)
                 if (o.x != 0) return false;
             return true;
         }},
    };
    for (const Row &row : rows) {
        // A new engine per row keeps one row's command from satisfying or spoiling the check of
        // the next.
        Engine fresh;
        const float args[5] = {-1};
        int32_t slot = 0;
        dispatch(fresh, kindNew, "cParticle", args, slot);
        float a[5] = {float(slot)};
        int i = 1;
        for (float v : row.args) a[i++] = v;
        int32_t result = -1;
        EXPECT_TRUE(dispatch(fresh, kindParticle, row.name, a, result)) << row.name;
        EXPECT_EQ(result, 0) << row.name;
        // The first argument is printed to tell rows of the same name apart, so a row needs at
        // least one argument.
        EXPECT_TRUE(row.effect(*fresh.table.particles.at(slot))) << row.name << " " << *row.args.begin();
    }
}

TEST_F(Particles, AddStopsAt198PointsAndResetsTheOffset) {
    const int slot = create();
    command(slot, "offset", {0, 4, 4, 4});
    command(slot, "add", {0, 0, 0});
    expectVec(emitter(slot).offsets[0], 0, 0, 0, "a new point starts without offset");
    // With the point added above this makes 205 requests. Those after the 198th are dropped
    // without an error, and vertex 197 in the last place shows that they do not overwrite it.
    for (int i = 1; i < 205; ++i) command(slot, "add", {0, 0, float(i)});
    EXPECT_EQ(emitter(slot).pointCount, 198);
    EXPECT_EQ(emitter(slot).points[197].vertex, 197);
}

TEST_F(Particles, TotalReallocatesADeadPoolWithinBounds) {
    cParticle &p = emitter(create());
    fill(p);
    // The full ramp over the default pool leaves the cursor at 50, already beyond the new total of
    // 10.
    const int32_t cursor = p.rampCursor;
    command(0, "total", {10.7f});
    EXPECT_EQ(p.total, 10);
    ASSERT_EQ(p.pool.size(), 10u);
    // "total" replaces the pool's particles, so bind references to them only after the last
    // "total" of a test.
    for (const Particle &q : p.pool) EXPECT_EQ(q.life, 0);
    EXPECT_EQ(p.rampCursor, cursor) << "the ramp is not restarted";

    // Negative and NaN requests must end as an empty pool, and a step over an empty pool must
    // write nothing.
    for (float requested : {-5.0f, -1e9f, NAN}) {
        command(0, "total", {requested});
        EXPECT_EQ(p.total, 0) << requested;
        EXPECT_TRUE(p.pool.empty()) << requested;
        EXPECT_EQ(step(p, true), 0) << requested;
    }
    command(0, "total", {1e9f});
    EXPECT_EQ(p.total, maxParticles) << "clamped, not wrapped to 16 bits";
    EXPECT_EQ(p.pool.size(), size_t(maxParticles));
    p.rampCursor = p.total;  // past the ramp: one step gives birth to all
    // Births are not drawn in the step that makes them, so the billboards are counted in the step
    // after this one.
    step(p, false);
    EXPECT_EQ(step(p, true), maxParticles);
}

TEST_F(Particles, TheRampBringsParticlesInTwoAtATime) {
    // A new emitter: 50 particles, all born at the origin without velocity.
    cParticle &p = emitter(create());
    // Call 0 draws nothing and moves the cursor to 2; call 24 draws 48 and moves it to 50; call 25
    // draws all 50. Call 26 checks that both numbers then stay put.
    for (int call = 0; call <= 26; ++call) {
        EXPECT_EQ(step(p, false), std::min(2 * call, 50)) << "call " << call << ": the births of the call before";
        EXPECT_EQ(p.rampCursor, std::min(2 * call + 2, 50)) << "call " << call;
    }
    for (const Particle &q : p.pool) {
        EXPECT_GT(q.life, 0);
        expectVec(q.position, 0, 0, 0, "born at the origin");
        expectVec(q.velocity, 0, 0, 0, "radius 0");
    }
}

TEST_F(Particles, BirthsDrawTheirNumbersInOrder) {
    cParticle &p = emitter(create());
    // A single particle means a single birth, so the ten numbers below all belong to it.
    command(0, "total", {1});
    command(0, "casual", {1});
    command(0, "life", {20});
    command(0, "volume", {1, 2, 3});
    command(0, "radius", {3});
    command(0, "position", {10, 20, 30});
    // Seeded after the commands and right before the birth, so the draws start exactly here. The
    // local copy runs through the same generator to predict them.
    e.randomState = 12345;
    uint32_t copy = 12345;
    int32_t r[10];
    for (int32_t &n : r) n = nextRandom(copy);

    step(p, false);
    const Particle &q = p.pool[0];
    // The remainder plus 1 gives a life from 1 to 20, never a particle born dead.
    EXPECT_EQ(q.life, r[0] % 20 + 1);
    EXPECT_FLOAT_EQ(p.color1[0], float(r[1] % 101) / 100);
    EXPECT_FLOAT_EQ(p.color1[2], float(r[3] % 101) / 100);
    EXPECT_FLOAT_EQ(q.color[1], p.color1[1]) << "the birth takes the new colour";
    // A volume of 1, 2, 3 is stored as 2, 4, 6, and each axis draws from one value more: r % 3 - 1
    // gives -1 to 1 around the origin. The z origin is -30 because "position" negates it.
    expectVec(q.position, float(r[4] % 3) + 10 - 1, float(r[5] % 5) + 20 - 2, float(r[6] % 7) - 30 - 3, "box");
    // r % 100 / 50 - 1 runs from -1 to 0.98 and is then scaled by the radius of 3.
    expectVec(q.velocity, (float(r[7] % 100) / 50 - 1) * 3, (float(r[8] % 100) / 50 - 1) * 3,
              (float(r[9] % 100) / 50 - 1) * 3, "velocity");
    EXPECT_EQ(e.randomState, copy) << "ten numbers per casual birth";
}

TEST_F(Particles, BirthsLieOnWholeNumbersOfTheBox) {
    cParticle &p = emitter(create());
    // 600 particles give 1800 coordinates over the 11 whole numbers from -5 to 5, enough for both
    // ends to turn up.
    command(0, "total", {600});
    command(0, "volume", {5, 5, 5});
    command(0, "radius", {2});
    fill(p);
    float low = 0, high = 0;
    for (const Particle &q : p.pool) {
        for (float c : {q.position.x, q.position.y, q.position.z}) {
            EXPECT_EQ(c, std::floor(c));
            low = std::min(low, c);
            high = std::max(high, c);
        }
        for (float v : {q.velocity.x, q.velocity.y, q.velocity.z}) {
            EXPECT_GE(v, -2);
            // The largest draw is 99 / 50 - 1 = 0.98, so the upper limit stays just below the
            // radius; the small addition allows for float rounding.
            EXPECT_LE(v, 0.98f * 2 + 1e-6f);
        }
    }
    EXPECT_EQ(low, -5);
    EXPECT_EQ(high, 5);
}

TEST_F(Particles, UpdateTicksDriftAccelerateFadeAndRebirth) {
    cParticle &p = emitter(create());
    command(0, "total", {1});
    command(0, "rgb1", {1, 0.5f, 0.2f});
    command(0, "rgb2", {0.2f, 0.5f, 1});
    command(0, "life", {8});
    command(0, "direct", {1, 0, 0});
    command(0, "accel", {0, 1, 0});
    // The birth happens in a step with a tick, yet the particle does not move until the next tick.
    step(p, true);  // birth
    const Particle &q = p.pool[0];
    const int life = q.life;
    ASSERT_GE(life, 1);
    step(p, false);
    expectVec(q.position, 0, 0, 0, "no tick, no move");

    // Ticks 1, 2, 3: the velocity of the tick before moves, then the acceleration adds.
    const float expectedY[] = {0, 1, 3};
    // The life is drawn from 1 to 8, so a short one may allow fewer than three ticks. With an
    // acceleration of 1 the y velocity is 0, 1, 2 on these ticks, which adds up to 0, 1, 3.
    for (int k = 1; k <= std::min(3, life); ++k) {
        EXPECT_EQ(step(p, true), 1);
        expectVec(q.position, float(k), expectedY[k - 1], 0, "drift and acceleration");
        // Colour moves in equal parts over the drawn life: with a life of 8, red falls by 0.1 per
        // tick from 1 to 0.2.
        EXPECT_NEAR(q.color[0], 1 + k * (0.2f - 1) / life, 1e-6f) << "tick " << k;
        EXPECT_NEAR(q.color[2], 0.2f + k * (1 - 0.2f) / life, 1e-6f) << "tick " << k;
        EXPECT_EQ(q.life, life - k);
    }
    while (q.life > 0) step(p, true);
    EXPECT_NEAR(q.color[0], 0.2f, 1e-5f) << "the end colour at the end of the life";
    EXPECT_EQ(step(p, true), 0) << "a dead particle is reborn, not drawn";
    EXPECT_GT(q.life, 0);
    EXPECT_EQ(q.color[0], 1.0f);
    expectVec(q.position, 0, 0, 0, "reborn at the origin");
    expectVec(q.accumulated, 0, 0, 0, "without the old acceleration");
}

TEST_F(Particles, DeadKeepsParticlesAliveAndRgb1RecoloursThem) {
    cParticle &p = emitter(create());
    command(0, "total", {4});
    // A maximum of 1 makes each life exactly 1, so a single tick would kill these particles if
    // "dead" were not 0.
    command(0, "life", {1});
    command(0, "dead", {0});
    fill(p);
    for (int i = 0; i < 5; ++i) step(p, true);
    for (const Particle &q : p.pool) EXPECT_EQ(q.life, 1) << "immortal";
    command(0, "rgb1", {0.25f, 0.5f, 0.75f});
    for (const Particle &q : p.pool) EXPECT_EQ(q.color[2], 0.75f) << "recoloured at once";

    command(0, "dead", {1});
    // Once particles age again, "rgb1" changes only the emitter's start colour and leaves the
    // living ones as they are.
    command(0, "rgb1", {1, 1, 1});
    for (const Particle &q : p.pool) EXPECT_EQ(q.color[2], 0.75f) << "only later births";
    step(p, true);  // every particle dies on this tick
    // Death and rebirth take two steps: the tick above brings the life to 0, and this one finds
    // the particle dead and renews it.
    step(p, true);
    for (const Particle &q : p.pool) EXPECT_EQ(q.color[2], 1.0f) << "reborn with the new colour";
}

TEST_F(Particles, CasualColoursStayAfterCasualEnds) {
    cParticle &p = emitter(create());
    command(0, "total", {2});
    command(0, "casual", {1});
    // A fixed seed makes the two colours compared below the same in each run.
    e.randomState = 7;
    // Both particles are born in this one step, in pool order, and each draws a colour into
    // color1, so the second one's colour is what remains there.
    step(p, false);
    const float last[3] = {p.color1[0], p.color1[1], p.color1[2]};
    EXPECT_EQ(p.pool[1].color[0], last[0]) << "the second birth's colour is the emitter's now";
    EXPECT_NE(p.pool[0].color[0] + p.pool[0].color[1] + p.pool[0].color[2], last[0] + last[1] + last[2]);
    command(0, "casual", {0});
    // Replacing the pool forces a new birth. The cursor is already at 2, past the new total, so
    // one step is enough.
    command(0, "total", {1});
    step(p, false);
    EXPECT_EQ(p.pool[0].color[1], last[1]) << "later births keep the last casual colour";
}

TEST_F(Particles, SinglePlacesOneParticleAndRebirthThenOnlyRenewsLife) {
    cParticle &p = emitter(create());
    command(0, "total", {3});
    command(0, "position", {1, 2, 3});
    command(0, "life", {1});
    // The pool holds indices 0 to 2, so 3 and then -1 are ignored, though the command still counts
    // as recognised.
    command(0, "single", {3, 5, 5, 5});
    EXPECT_FALSE(p.single) << "index outside the pool";
    command(0, "single", {-1, 5, 5, 5});
    EXPECT_FALSE(p.single);
    command(0, "single", {1.8f, 10, 20, 30});
    ASSERT_TRUE(p.single);
    const Particle &q = p.pool[1];
    // The origin is (1, 2, -3) after "position", and the offsets are added without negating z: -3
    // + 30 = 27.
    expectVec(q.position, 11, 22, 27, "origin plus the offsets, as given");
    EXPECT_EQ(q.life, 1);

    // Set after the particle was placed and still moves it, so the direction is applied at each
    // tick and not fixed at birth.
    command(0, "direct", {1, 0, 0});
    step(p, true);  // particle 0 is born (in place), particle 1 moves and dies
    expectVec(q.position, 12, 22, 27, "moved by one tick");
    step(p, true);  // particle 1 is reborn: a new life only
    EXPECT_EQ(q.life, 1);
    expectVec(q.position, 12, 22, 27, "kept its place");
    // Particle 0 never received the origin (1, 2, -3): it was born where the new pool had it, at
    // zero, and moved by one tick.
    expectVec(p.pool[0].position, 1, 0, 0, "automatic births leave the place, the tick moved it");
}

// With the fixed clock the time passed in has no effect, which keeps such runs repeatable;
// otherwise two different times must give different seeds.
TEST(RandomSeed, FixedUnderTheFixedStepClockElseTheCalendarTime) {
    EXPECT_EQ(startupRandomSeed(true, 1000), startupRandomSeed(true, 5000));
    EXPECT_NE(startupRandomSeed(false, 1000), startupRandomSeed(false, 5000));
}
