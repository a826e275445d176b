// Stencil shadows in the engine.
// usage: shadow_bench frames DATA_FOLDER FRAMES   (needs a display; the folder holds floor.obj
//          and torus.obj from make_shadow_scene) prints wall and CPU milliseconds per frame with the light
//          still and moving, the same without shadows, and the volume builds alone
//        shadow_bench neighbours ROUNDS   prints the median milliseconds of the neighbour
//          build of a 100,000-triangle mesh and of its face normals
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_scene.h"
#include "core/engine.h"
#include "core/gl.h"
#include "frame_times.h"
#include "scene/object.h"
#include "scene/shadow.h"
#include "shadow_layout.h"
#include "median.h"

using namespace tessary;
using bench::command;
using Clock = std::chrono::steady_clock;

namespace {

// Times stencil shadows in one of two modes that main picks by the first argument. The frame mode
// builds one scene and times it before and after shadows are added to the same engine, so the
// plain figures have to be taken first. Scene setup and timing share the light's slot and its step
// count: the slot is set while the scene is built, and each moving frame advances the step. The
// neighbour mode builds a torus in memory, without the scene or bench::start, and times two mesh
// functions on it.
constexpr uint8_t kindObject = 1, kindLight = 6, kindShadow = 13;
constexpr int volumeLength = 4;  // times 160 .. 340 from the light: about shadow_layout::extrusion

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Frames ----

float sceneLight = -1;
// Never set back to 0, so each run carries on where the last one left the light: the 20 warm-up
// frames alone turn it by 20 * 0.02 = 0.4 radians.
int lightStep = 0;

// Needs the slot that buildScene stores in sceneLight, which is -1 until then.
void placeLight(Engine &e) {
    float x, y, z;
    shadow_layout::light(lightStep, x, y, z);
    command(e, kindLight, "position", sceneLight, x, y, z);
}

// Loads the floor before the tori; addShadows relies on this order when it addresses the tori by
// number.
void buildScene(Engine &e) {
    const float floor = float(command(e, kindLoad, "floor", -1));
    command(e, kindObject, "diffuse", floor, 0.8f, 0.8f, 0.75f);
    command(e, kindObject, "lighted", floor, 1);
    command(e, kindObject, "active", floor, 1);
    for (int i = 0; i < shadow_layout::columns * shadow_layout::rows; ++i) {
        const float slot = float(command(e, kindLoad, "torus", -1));
        float x, z;
        shadow_layout::position(i, x, z);
        command(e, kindObject, "position", slot, x, shadow_layout::casterHeight, z);
        command(e, kindObject, "rotation", slot, shadow_layout::casterTilt, 0, 0);
        command(e, kindObject, "diffuse", slot, 0.9f, 0.6f, 0.3f);
        command(e, kindObject, "lighted", slot, 1);
        command(e, kindObject, "smooth", slot, 1);
        command(e, kindObject, "active", slot, 1);
    }
    sceneLight = float(command(e, kindNew, "cLight", -1));
    command(e, kindLight, "active", sceneLight, 1);
    placeLight(e);
    command(e, kindScene, "camera", shadow_layout::nearClip, shadow_layout::farClip, shadow_layout::fov);
    command(e, kindScene, "position", shadow_layout::eye[0], shadow_layout::eye[1], shadow_layout::eye[2]);
    command(e, kindScene, "rotation", shadow_layout::pitch, 0, 0);
}

void addShadows(Engine &e) {
    // Starts at 1 to pass over the floor, which was loaded first; the 20 tori are then objects 1
    // to 20.
    for (int object = 1; object <= shadow_layout::columns * shadow_layout::rows; ++object) {
        const float shadow = float(command(e, kindNew, "cShadow", float(object), -1));
        const float *c = shadow_layout::shade;
        command(e, kindShadow, "color", shadow, c[0], c[1], c[2], c[3]);
        command(e, kindShadow, "setlen", shadow, volumeLength);
        command(e, kindShadow, "active", shadow);
    }
    // Sends the current position again without advancing lightStep, now that the shadows exist.
    placeLight(e);
}

// Milliseconds per frame; moving steps the light along its circle before each frame.
bench::FrameTimes timeFrames(Engine &e, int frames, bool moving) {
    const bench::FrameTimer timer;
    for (int i = 0; i < frames; ++i) {
        // A still run sends no light command at all, so its frames carry no cost of a changed
        // light.
        if (moving) {
            ++lightStep;
            placeLight(e);
        }
        bench::renderFrame(e);
    }
    // Waits until GL has finished the queued drawing before the timer is read; otherwise work
    // still pending would be missing from the wall time.
    glFinish();
    return timer.perFrame(frames);
}

// Milliseconds to record every shadow's volume once, as a moving light makes the frame do.
double timeVolumeBuilds(Engine &e, int rounds) {
    const auto start = Clock::now();
    // The light stays put between rounds, so each round repeats the same builds. The result is the
    // time for all the volumes together, not for one.
    for (int i = 0; i < rounds; ++i)
        for (int s = 0; s < e.table.shadows.count; ++s) buildVolume(*e.table.shadows.at(s));
    glFinish();
    return millisecondsSince(start) / rounds;
}

int runFrames(const char *folder, int frames) {
    Engine *started = bench::start(folder);
    if (!started) return 1;
    Engine &e = *started;
    buildScene(e);
    timeFrames(e, 20, true);  // warm-up: first uploads, caches
    // The two declarators are initialised from left to right, so the still run ends before the
    // moving one starts.
    const bench::FrameTimes plainStill = timeFrames(e, frames, false), plainMoving = timeFrames(e, frames, true);
    addShadows(e);
    // Warms up a second time, because the shadows are new and their first frames would otherwise
    // fall into the timed run.
    timeFrames(e, 20, true);
    const bench::FrameTimes still = timeFrames(e, frames, false), moving = timeFrames(e, frames, true);
    const double builds = timeVolumeBuilds(e, frames);
    // Draws one more shadowed frame after the bare volume builds, so that the triangle count
    // printed below follows a drawn frame.
    timeFrames(e, 1, true);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    std::printf("still %.3f moving %.3f plainstill %.3f plainmoving %.3f cpustill %.3f cpumoving %.3f cpuplainstill %.3f "
                "cpuplainmoving %.3f builds %.3f triangles %d samples %d\n",
                still.wall, moving.wall, plainStill.wall, plainMoving.wall, still.cpu, moving.cpu, plainStill.cpu,
                plainMoving.cpu, builds, e.trianglesDrawn, samples);
    shutdown();
    return 0;
}

// ---- Neighbours ----

// A closed torus of 250 x 200 shared vertices: 100,000 triangles in one face set.
MeshGroup bigTorus() {
    // Gives 250 * 200 = 50,000 vertices, which still fit the 16-bit indices (at most 65,536). Each
    // vertex starts one quad of two triangles, hence 100,000. Larger sides must keep the product
    // within that limit.
    constexpr int around = 250, tube = 200;
    MeshGroup group;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            // Angle a runs round the ring and b round the tube; the distance from the axis swings
            // between 20 and 40.
            const float a = 6.2831853f * i / around, b = 6.2831853f * j / tube, ring = 30 + 10 * std::cos(b);
            group.positions.push_back({ring * std::cos(a), 10 * std::sin(b), ring * std::sin(a)});
        }
    FaceSet set;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            // The remainders wrap both directions, so the last row and column join the first and
            // no edge is left open. For i = 249, j = 199 the corners are p = 49,999, q = 49,800, r
            // = 199 and s = 0.
            const int p = i * tube + j, q = i * tube + (j + 1) % tube;
            const int r = (i + 1) % around * tube + j, s = (i + 1) % around * tube + (j + 1) % tube;
            // Both triangles share the diagonal between p and s and run along it in opposite
            // directions, which keeps their winding the same.
            for (int v : {p, r, s, p, s, q}) set.allIndices.push_back(uint16_t(v));
        }
    group.faceSets.push_back(std::move(set));
    completeGroup(group);
    return group;
}

int runNeighbours(int rounds) {
    Engine e;
    cObject object(e);
    object.groups.push_back(bigTorus());
    object.groupCount = 1;
    buildNeighbours(object.groups[0]);  // warm-up: first touch of the memory
    computeNormals(object);
    std::vector<double> neighbours, normals;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        buildNeighbours(object.groups[0]);
        neighbours.push_back(millisecondsSince(start));
        // Restarts the clock so that storing the first figure does not count towards the normals.
        start = Clock::now();
        computeNormals(object);
        normals.push_back(millisecondsSince(start));
    }
    std::printf("triangles %d neighbours %.3f normals %.3f\n", object.groups[0].faceSets[0].triangleCount,
                bench::median(neighbours), bench::median(normals));
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // The argument count must match exactly, program name included; anything else falls through to
    // the usage text and exit code 2, while a failed start of the frame mode gives 1.
    if (argc == 4 && std::strcmp(argv[1], "frames") == 0) return runFrames(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "neighbours") == 0) return runNeighbours(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: shadow_bench frames DATA_FOLDER FRAMES | shadow_bench neighbours ROUNDS\n");
    return 2;
}
