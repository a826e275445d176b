// Frame time of the particle benchmark scene drawn by the engine's frame loop, the same
// frames with the emitters off, and the cost per particle of one step (update tick and
// billboard corners) without drawing.
// usage: particle_bench DATA_FOLDER FRAMES [alphatest]   (needs a display; DATA_FOLDER holds
// flame.png; FRAMES 0 times the step alone; "alphatest" passes only fragments with alpha of
// at least 1/255, as the peer's blend material does)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench_scene.h"
#include "effects/particles.h"
#include "particle_layout.h"

using namespace tessary;
using Clock = std::chrono::steady_clock;
using bench::command;

namespace {

constexpr uint8_t kindParticle = 4;

// The emitters updated every frame ("speed" 0): life 1 .. 60 ticks, rising 0.5 a tick.
void buildScene(Engine &e, bool alphaTest) {
    using namespace particle_layout;
    command(e, kindScene, "tfilter", 5);
    if (alphaTest) command(e, kindScene, "transp", 1.0f / 255);
    command(e, kindScene, "camera", nearClip, farClip, fov);
    const float texture = float(command(e, kindLoad, "flame", -1));
    for (int i = 0; i < emitters; ++i) {
        const float slot = float(command(e, kindNew, "cParticle", -1));
        command(e, kindParticle, "texture", slot, texture);
        command(e, kindParticle, "total", slot, particles);
        command(e, kindParticle, "position", slot, emitterX(i), emitterY(i), distance);
        command(e, kindParticle, "volume", slot, boxHalf[0], boxHalf[1], boxHalf[2]);
        command(e, kindParticle, "size", slot, halfSize);
        command(e, kindParticle, "radius", slot, 0.1f);
        command(e, kindParticle, "direct", slot, 0, 0.5f, 0);
        command(e, kindParticle, "life", slot, 60);
        command(e, kindParticle, "speed", slot, 0);
        command(e, kindParticle, "rgb1", slot, startColour[0], startColour[1], startColour[2]);
        command(e, kindParticle, "rgb2", slot, 0, 0, 0);
        // Past the start-up ramp: the whole pool is born at the first frame.
        e.table.particles.at(int(slot))->rampCursor = particles;
    }
}

void setActive(Engine &e, bool active) {
    for (int i = 0; i < particle_layout::emitters; ++i) command(e, kindParticle, "active", float(i), active);
}

double timeFrames(Engine &e, int frames) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) bench::renderFrame(e);
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// Nanoseconds per particle of the step with every particle alive: births, update ticks and
// billboard corners, no GL.
double timeSteps(Engine &e, int rounds) {
    const Vec3 right{particle_layout::halfSize, 0, 0}, up{0, particle_layout::halfSize, 0};
    long long stepped = 0;
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < particle_layout::emitters; ++i) {
            cParticle &p = *e.table.particles.at(i);
            p.billboardCount = 0;
            stepParticles(p, p.origin, right, up, true);
            stepped += p.total;
        }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(stepped);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: particle_bench DATA_FOLDER FRAMES [alphatest]\n");
        return 2;
    }
    Engine *started = bench::start(argv[1]);
    if (!started) return 1;
    Engine &e = *started;
    const int frames = std::atoi(argv[2]);
    buildScene(e, argc == 4 && std::strcmp(argv[3], "alphatest") == 0);
    if (frames == 0) {
        std::printf("step_ns %.2f\n", timeSteps(e, 500));
    } else {
        setActive(e, true);
        timeFrames(e, 30);  // warm-up: births, first uploads, caches
        const double drawing = timeFrames(e, frames);
        const int triangles = e.trianglesDrawn;
        setActive(e, false);
        timeFrames(e, 5);
        const double empty = timeFrames(e, frames);
        std::printf("particles %.3f empty %.3f triangles %d\n", drawing, empty, triangles);
    }
    shutdown();
    return 0;
}
