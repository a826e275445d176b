// Particle emitters drawn for real on the fixed-step clock (one update tick per frame):
// billboards around the origin, culling, the colour fade, "single", attached emitters,
// the one-call vertex array against per-particle quads, and repeatable runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "command_helper.h"
#include "core/clock.h"
#include "core/gl.h"
#include "effects/particles.h"
#include "gl_fixture.h"
#include "resources/test_images.h"
#include "resources/texture.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindParticle = 4;
constexpr int stepMs = 10;  // the emitters' default period: one update tick per frame

class ParticleDraw : public EngineTest {
protected:
    void SetUp() override {
        clock::useFixedStep(stepMs);
        // Texture index 0 means "no texture": the font image takes it, as in a real data folder.
        writeSolidImage(data.path() + "FONT.png", 64, 64, 8, {0, 0, 0, 255});
    }

    int create(float object = -1) { return send(*e, kindNew, "cParticle", {object}).result; }
    cParticle &emitter(int slot) { return *e->table.particles.at(slot); }
    void command(uint8_t kind, int slot, const char *name, std::initializer_list<float> a = {}) {
        float args[5] = {float(slot)};
        int i = 1;
        for (float v : a) args[i++] = v;
        int32_t result;
        ASSERT_TRUE(dispatch(*e, kind, name, args, result)) << name;
    }
    void particle(int slot, const char *name, std::initializer_list<float> a = {}) {
        command(kindParticle, slot, name, a);
    }
    // A free emitter of plain white squares of half-size `size` that keep their colour.
    int whiteEmitter(float size, float x, float y, float scriptZ) {
        const int slot = create();
        particle(slot, "size", {size});
        particle(slot, "rgb2", {1, 1, 1});
        particle(slot, "position", {x, y, scriptZ});
        particle(slot, "active", {1});
        return slot;
    }
    // Rendered frames, each followed by one step of the clock.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            const uint32_t before = clock::now();
            runFrames(1);
            if (clock::now() == before) clock::advanceFrame();
        }
    }
    // The window pixel of a world point in front of the camera (at the origin, looking down
    // -z, 60 degrees of vertical field of view).
    std::array<int, 2> screenOf(float x, float y, float z) const {
        const float perUnit = (e->windowHeight / 2.0f) / (-z * std::tan(30 * 3.14159265f / 180));
        return {int(std::lround(e->windowWidth / 2.0f + x * perUnit)), int(std::lround(e->windowHeight / 2.0f + y * perUnit))};
    }
    std::array<uint8_t, 4> pixelOf(float x, float y, float z) {
        const auto p = screenOf(x, y, z);
        return presentedPixel(p[0], p[1]);
    }
    std::vector<uint8_t> readFrame(GLenum buffer) const {
        std::vector<uint8_t> pixels(size_t(e->windowWidth) * e->windowHeight * 4);
        glFinish();
        glReadBuffer(buffer);
        glReadPixels(0, 0, e->windowWidth, e->windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glReadBuffer(GL_BACK);
        return pixels;
    }
    int texture(const char *name, Colour colour, int bpp = 24) {
        writeSolidImage(data.path() + name + ".png", 64, 64, bpp, colour);
        return send(*e, kindLoad, name).result;
    }
};

void expectColour(const std::array<uint8_t, 4> &pixel, int r, int g, int b, const char *what) {
    EXPECT_NEAR(pixel[0], r, 1) << what;
    EXPECT_NEAR(pixel[1], g, 1) << what;
    EXPECT_NEAR(pixel[2], b, 1) << what;
}

bool lit(const std::array<uint8_t, 4> &pixel) { return pixel[0] + pixel[1] + pixel[2] > 0; }

}  // namespace

TEST_F(ParticleDraw, AFreeEmitterDrawsTexturedBillboardsAroundItsOrigin) {
    startEngine();
    const int green = texture("green", {0, 200, 0, 255});
    const int slot = whiteEmitter(5, 0, 0, 50);
    particle(slot, "texture", {float(green)});
    frames(2);  // the first frame gives birth, the second draws
    expectColour(pixelOf(0, 0, -50), 0, 255, 0, "two green billboards added at the origin");
    expectColour(pixelOf(4.5f, -4.5f, -50), 0, 255, 0, "inside the half-size");
    expectColour(pixelOf(5.5f, 0, -50), 0, 0, 0, "outside it");
    EXPECT_EQ(e->trianglesDrawn, 2 * 2);

    particle(slot, "active", {0});
    frames(1);
    expectColour(pixelOf(0, 0, -50), 0, 0, 0, "inactive");
    particle(slot, "active", {1});
    particle(slot, "texture", {77});
    frames(1);
    expectColour(pixelOf(0, 0, -50), 255, 255, 255, "a texture that is not loaded: plain squares");
    send(*e, kindDelete, "cParticle", {float(slot)});
    frames(1);
    expectColour(pixelOf(0, 0, -50), 0, 0, 0, "deleted");
}

TEST_F(ParticleDraw, WithoutTheDepthTestAFreeEmitterOutOfViewIsCulled) {
    startEngine();
    // The left frustum plane at distance 50 lies at x = -43.3: the origin just outside it,
    // the billboard reaching well into the view.
    const int slot = whiteEmitter(20, -45, 0, 50);
    frames(2);
    EXPECT_TRUE(lit(pixelOf(-30, 0, -50))) << "depth-tested: drawn, origin outside or not";
    particle(slot, "test", {0});
    const int32_t next = emitter(slot).nextUpdate;
    frames(1);
    EXPECT_FALSE(lit(pixelOf(-30, 0, -50))) << "culled by its origin";
    EXPECT_EQ(emitter(slot).nextUpdate, next) << "a culled emitter does not tick";
    particle(slot, "position", {-40, 0, 50});
    frames(1);
    EXPECT_TRUE(lit(pixelOf(-30, 0, -50))) << "origin in view";
}

TEST_F(ParticleDraw, TheColourFadesLinearlyOverTheLife) {
    startEngine();
    const int slot = create();
    particle(slot, "total", {1});
    particle(slot, "size", {5});
    particle(slot, "position", {0, 0, 50});
    particle(slot, "rgb1", {1, 0.5f, 0});
    particle(slot, "rgb2", {0, 0.5f, 1});
    particle(slot, "life", {10});
    particle(slot, "active", {1});
    frames(1);  // birth at tick 0
    const int life = emitter(slot).pool[0].life;
    ASSERT_GE(life, 1);
    const int k = std::min(3, life);
    frames(k);  // k update ticks, the particle drawn after each
    // red 1 - k/life, green 0.5 throughout, blue k/life; added to the black clear colour.
    const float t = float(k) / life;
    expectColour(pixelOf(0, 0, -50), int(std::lround(255 * (1 - t))), 128, int(std::lround(255 * t)), "after k ticks");

    // Immortal and slowed to a tick a second: "rgb1" recolours the living particle at once.
    particle(slot, "dead", {0});
    particle(slot, "speed", {1000});
    frames(1);
    particle(slot, "rgb1", {0, 0, 1});
    frames(3);
    expectColour(pixelOf(0, 0, -50), 0, 0, 255, "recoloured, not aged while drawn every frame");
}

TEST_F(ParticleDraw, SinglePlacesOneParticleWhereItIsTold) {
    startEngine();
    const int slot = whiteEmitter(2, 0, 0, 50);
    particle(slot, "total", {1});
    particle(slot, "single", {0, 20, 0, 0});
    frames(1);
    EXPECT_TRUE(lit(pixelOf(20, 0, -50))) << "drawn in its first frame, where it was placed";
    EXPECT_FALSE(lit(pixelOf(0, 0, -50))) << "not at the origin";
}

TEST_F(ParticleDraw, AttachedEmittersAreBornAtVerticesInLocalOrWorldSpace) {
    data.write("square.obj", "v -10 -10 0\nv 10 -10 0\nv 10 10 0\nv -10 10 0\nf 1 2 3\nf 1 3 4\n");
    data.write("empty.obj", "# no vertices\n");
    startEngine();
    const int square = send(*e, kindLoad, "square").result;
    command(1, square, "position", {0, 0, 50});
    command(1, square, "rotation", {0, 0, 90});  // stored as -90 about z: (x, y) -> (y, -x)
    command(1, square, "active", {1});

    // Vertex 1 (10, -10, 0) with the offset (5, 0, 0): (15, -10, 0) in the object, whose
    // matrix takes it to (-10, -15, -50).
    auto attach = [&](float worldSpace) {
        const int slot = create(float(square));
        particle(slot, "add", {float(square), 0, 1});
        particle(slot, "offset", {0, 5, 0, 0});
        particle(slot, "space", {worldSpace ? 0.0f : 1.0f});
        particle(slot, "size", {2});
        particle(slot, "rgb2", {1, 1, 1});
        particle(slot, "active", {1});
        return slot;
    };
    const int local = attach(false);
    frames(2);
    const Vec3 inObject = emitter(local).pool[0].position;
    EXPECT_EQ(inObject.x, 15);
    EXPECT_EQ(inObject.y, -10);
    EXPECT_TRUE(lit(pixelOf(-10, -15, -50))) << "local: drawn through the object's placement";
    EXPECT_FALSE(lit(pixelOf(10, 15, -50)));
    send(*e, kindDelete, "cParticle", {float(local)});

    const int world = attach(true);
    frames(2);
    const Vec3 inWorld = emitter(world).pool[0].position;
    EXPECT_NEAR(inWorld.x, -10, 1e-4f);
    EXPECT_NEAR(inWorld.y, -15, 1e-4f);
    EXPECT_NEAR(inWorld.z, -50, 1e-4f);
    EXPECT_TRUE(lit(pixelOf(-10, -15, -50))) << "world: drawn where the vertex is";

    // Points on groups and vertices the object lacks, an empty object and a deleted one.
    send(*e, kindDelete, "cParticle", {float(world)});
    const int bad = create(float(square));
    particle(bad, "add", {float(square), 5, 0});
    particle(bad, "add", {float(square), 0, 4});
    particle(bad, "add", {float(square), -1, -1});
    particle(bad, "rgb2", {1, 1, 1});
    particle(bad, "active", {1});
    const int empty = send(*e, kindLoad, "empty").result;
    const int onEmpty = create(float(empty));
    particle(onEmpty, "add", {float(empty), 0, 0});
    particle(onEmpty, "active", {1});
    frames(3);
    EXPECT_EQ(e->trianglesDrawn, 2) << "only the square itself";
    send(*e, kindDelete, "cObject", {float(square)});
    particle(bad, "add", {float(square), 0, 0});
    frames(2);
    EXPECT_EQ(e->trianglesDrawn, 0);
}

TEST_F(ParticleDraw, AWorldSpaceTrailStaysAndMovesWhenItsObjectLeavesTheView) {
    data.write("chip.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    send(*e, kindScene, "color", {0, 0, 0.4f});
    const int chip = send(*e, kindLoad, "chip").result;
    command(1, chip, "position", {0, 0, 50});
    command(1, chip, "diffuse", {1, 0, 0});
    command(1, chip, "active", {1});
    // One immortal white particle born at the chip's vertex 0, world (-1, -1, -50), drifting
    // right by 0.5 a tick.
    const int trail = create(float(chip));
    particle(trail, "add", {float(chip), 0, 0});
    particle(trail, "space", {0});
    particle(trail, "total", {1});
    particle(trail, "dead", {0});
    particle(trail, "size", {1});
    particle(trail, "rgb2", {1, 1, 1});
    particle(trail, "direct", {0.5f, 0, 0});
    particle(trail, "active", {1});
    frames(2);
    const Particle &q = emitter(trail).pool[0];
    EXPECT_EQ(q.position.x, -0.5f);
    expectColour(pixelOf(-0.5f, -1, -50), 255, 255, 255, "the particle over the chip");
    // The chip moves behind the camera; the particle it left stays in view and moves on.
    command(1, chip, "position", {0, 0, -50});
    frames(3);
    EXPECT_EQ(q.position.x, 1) << "three more ticks";
    expectColour(pixelOf(1, -1, -50), 255, 255, 255, "the particle, drawn");
    expectColour(pixelOf(-0.5f, 0.5f, -50), 0, 0, 102, "the sky where the chip was");
    EXPECT_EQ(e->trianglesDrawn, 2) << "the particle only";
    // Out of view the particle is not drawn, and it still moves.
    particle(trail, "direct", {30, 0, 0});
    frames(2);
    EXPECT_EQ(q.position.x, 61);
    EXPECT_EQ(e->trianglesDrawn, 0) << "culled by the particles' bounds";
    particle(trail, "direct", {-30, 0, 0});
    frames(2);
    EXPECT_EQ(q.position.x, 1);
    expectColour(pixelOf(1, -1, -50), 255, 255, 255, "back in view");
}

TEST_F(ParticleDraw, EveryEmissionPointStepsAndDrawsThePool) {
    data.write("square.obj", "v -10 -10 0\nv 10 -10 0\nv 10 10 0\nv -10 10 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const int square = send(*e, kindLoad, "square").result;
    command(1, square, "position", {0, 0, 50});
    command(1, square, "active", {1});
    const int slot = create(float(square));
    particle(slot, "total", {1});
    for (float vertex : {0, 1, 2}) particle(slot, "add", {float(square), 0, vertex});
    particle(slot, "direct", {1, 0, 0});
    particle(slot, "dead", {0});
    particle(slot, "active", {1});
    frames(1);  // born at vertex 0 by the first point, drawn by the other two
    EXPECT_EQ(e->trianglesDrawn, 2 + 2 * 2);
    frames(1);
    EXPECT_EQ(emitter(slot).pool[0].position.x, -10 + 3) << "three steps in one update tick";
    EXPECT_EQ(e->trianglesDrawn, 2 + 3 * 2) << "drawn three times";
}

TEST_F(ParticleDraw, TheVertexArrayDrawsThePictureOfPerParticleQuads) {
    startEngine();
    // Half-transparent texture, alpha blending and overlapping squares: any change of order
    // or shape shows.
    const int tex = texture("puff", {200, 100, 50, 128}, 32);
    const int slot = create();
    particle(slot, "texture", {float(tex)});
    particle(slot, "blend", {0});
    particle(slot, "casual", {1});
    particle(slot, "dead", {0});
    particle(slot, "total", {60});
    particle(slot, "volume", {8, 8, 0});
    particle(slot, "radius", {0.3f});
    particle(slot, "size", {3});
    particle(slot, "position", {0, 0, 50});
    particle(slot, "active", {1});
    frames(35);  // the ramp is through: every particle alive and drawn in pool order
    const std::vector<uint8_t> drawn = readFrame(e->presentedFrameBuffer);

    // The pool holds the positions and colours of the last frame: draw them one immediate
    // quad at a time under the transparent pass's state.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture(*e, tex));
    const float s = emitter(slot).size;
    for (const Particle &q : emitter(slot).pool) {
        const Vec3 &p = q.position;
        glColor4fv(q.color);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex3f(p.x - s, p.y + s, p.z);
        glTexCoord2f(1, 1);
        glVertex3f(p.x + s, p.y + s, p.z);
        glTexCoord2f(1, 0);
        glVertex3f(p.x + s, p.y - s, p.z);
        glTexCoord2f(0, 0);
        glVertex3f(p.x - s, p.y - s, p.z);
        glEnd();
    }
    glDepthMask(GL_TRUE);
    const std::vector<uint8_t> reference = readFrame(GL_BACK);
    EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](uint8_t v) { return v != 0; }), 10000);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != reference[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(ParticleDraw, TwoRunsOnTheFixedStepClockGiveIdenticalFrames) {
    auto run = [this] {
        clock::useFixedStep(stepMs);
        startEngine();
        const int slot = create();
        particle(slot, "casual", {1});
        particle(slot, "total", {200});
        particle(slot, "life", {12});
        particle(slot, "volume", {10, 10, 10});
        particle(slot, "radius", {0.5f});
        particle(slot, "accel", {0, -0.05f, 0});
        particle(slot, "size", {2});
        particle(slot, "position", {0, 0, 60});
        particle(slot, "active", {1});
        frames(40);
        std::vector<uint8_t> frame = readFrame(e->presentedFrameBuffer);
        shutdown();
        e = nullptr;
        return frame;
    };
    const std::vector<uint8_t> first = run();
    const std::vector<uint8_t> second = run();
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint8_t v) { return v != 0; }), 1000);
    EXPECT_TRUE(first == second);
}
