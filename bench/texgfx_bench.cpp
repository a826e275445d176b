// Frame time of the benchmark scene with a render to texture every frame: a planar render
// into a 2D target and a cube-map render from an object's centre, each as large as the
// window allows (512 pixels in the 1200 x 800 window). Each is measured against its floor in
// the same run: the frame alone plus the scene drawn once more (planar) or six more times
// (cube map) into a viewport of the target's size from the same eyes, timed on their own,
// without what a render adds (saving and restoring the camera, window and projection, and
// the copy into the texture). The modes are interleaved within every round; medians over the
// rounds.
// usage: texgfx_bench DATA_FOLDER FRAMES ROUNDS   (needs a display; DATA_FOLDER holds
// torus.obj and checker.png)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "effects/texgfx.h"
#include "bench_scene.h"
#include "resources/texture.h"
#include "scene/object.h"
#include "median.h"

using namespace tessary;
using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint8_t kindTexgfx = 2;

// The frame alone, with each render, and the extra draws of each floor alone.
enum Mode { sceneOnly, planar, drawOnce, cube, drawSix, modeCount };
constexpr const char *modeNames[modeCount] = {"scene", "planar", "draw-once", "cube", "draw-six"};

struct Setup {
    cObject *object;      // the object that carries both targets, in view
    int planarTarget;     // 2D render target entry
    int cubeTarget;       // cube-map render target entry
    int planarInstance, cubeInstance;
};

// An empty render target as large as the window allows, in a new texture entry.
int newRenderTarget(Engine &e, bool cube) {
    const int index = createBufferTexture(e, nullptr, 64, 64, GL_CLAMP);
    createRenderTarget(e, index, cube);
    return index;
}

void texgfx(Engine &e, int instance, const char *name, float a0 = 0, float a1 = 0, float a2 = 0) {
    const float args[5] = {float(instance), a0, a1, a2, 0};
    int32_t result;
    dispatch(e, kindTexgfx, name, args, result);
}

Setup prepare(Engine &e) {
    Setup s{};
    for (int i = 0; i < 20; ++i) renderFrame(e);  // warm-up: first uploads; every object's visibility
    // The visible object nearest the view axis (the camera looks along -z): in view of the
    // square targets too.
    int slot = -1;
    for (int i = 0; i < e.table.objects.count; ++i) {
        const cObject &o = *e.table.objects.at(i);
        if (o.visible && o.position.z < 0 &&
            (slot < 0 || std::abs(o.position.x / o.position.z) < std::abs(s.object->position.x / s.object->position.z))) {
            slot = i;
            s.object = e.table.objects.at(i);
        }
    }
    if (slot < 0) return s;
    s.planarTarget = newRenderTarget(e, false);
    s.cubeTarget = newRenderTarget(e, true);
    s.object->cubeMap = s.cubeTarget;
    // The planar camera sees what the main camera sees.
    s.planarInstance = command(e, kindNew, "cTexgfx", float(slot));
    texgfx(e, s.planarInstance, "target", float(1000 + s.planarTarget));
    texgfx(e, s.planarInstance, "position", e.cameraTranslation.x, e.cameraTranslation.y, e.cameraTranslation.z);
    texgfx(e, s.planarInstance, "reflect", 0, 0, -1);
    s.cubeInstance = command(e, kindNew, "cTexgfx", float(slot));
    texgfx(e, s.cubeInstance, "target", 999);
    texgfx(e, s.cubeInstance, "reflect", 0, 0, -1);
    return s;
}

// The scene drawn into a side x side corner of the back buffer from the engine's camera,
// with the given field of view and, as the renders draw, after a clear and without
// multisampling: drawing at the target's size.
void drawAtTargetSize(Engine &e, int side, float fov, const Vec3 &translation, const Vec3 &rotation) {
    glDisable(GL_MULTISAMPLE_ARB);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fov, 1, e.nearClip, e.farClip);
    glMatrixMode(GL_MODELVIEW);
    markAllObjectsChanged(e);
    glViewport(0, 0, side, side);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(rotation.x, 1, 0, 0);
    glRotatef(rotation.y, 0, 1, 0);
    glRotatef(rotation.z, 0, 0, 1);
    glTranslatef(translation.x, translation.y, translation.z);
    glGetFloatv(GL_MODELVIEW_MATRIX, e.modelview);
    drawOpaquePass(e);
    drawTransparentPass(e);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    markAllObjectsChanged(e);
    if (e.multisample) glEnable(GL_MULTISAMPLE_ARB);
}

// Milliseconds per frame of the frame loop in a mode, or per pass of the floor's extra
// draws alone (which the floor adds to the scene's frame).
double timeMode(Engine &e, const Setup &s, Mode mode, int frames) {
    texgfx(e, s.planarInstance, "active", mode == planar);
    texgfx(e, s.cubeInstance, "active", mode == cube);
    renderFrame(e);  // the first frame after a switch settles the render's deadline
    glFinish();
    const int side = e.textures[s.planarTarget].width;
    const Vec3 objectEye{-s.object->position.x, -s.object->position.y, -s.object->position.z};
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (mode == drawOnce) {
            drawAtTargetSize(e, side, e.fov, e.cameraTranslation, e.cameraRotation);
        } else if (mode == drawSix) {
            s.object->active = false;
            for (const Vec3 &angles : cubeFaceAngles) drawAtTargetSize(e, side, 90, objectEye, angles);
            s.object->active = true;
        } else {
            renderFrame(e);
        }
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: texgfx_bench DATA_FOLDER FRAMES ROUNDS\n");
        return 2;
    }
    if (!startWithScene(argv[1])) return 1;
    Engine &e = *engine;
    const int frames = std::atoi(argv[2]), rounds = std::atoi(argv[3]);
    const Setup s = prepare(e);
    if (!s.object || !e.envMapping) {
        std::fprintf(stderr, "texgfx_bench: no object in view or no cube maps\n");
        shutdown();
        return 1;
    }
    std::vector<double> times[modeCount];
    int triangles[modeCount] = {};  // of a frame: tells that the renders ran
    for (int round = 0; round < rounds; ++round) {
        for (int mode = 0; mode < modeCount; ++mode) {
            times[mode].push_back(timeMode(e, s, Mode(mode), frames));
            triangles[mode] = e.trianglesDrawn;
        }
    }
    std::printf("side %d samples %d", e.textures[s.planarTarget].width, e.samples);
    for (int mode = 0; mode < modeCount; ++mode) std::printf(" %s %.3f", modeNames[mode], bench::median(times[mode]));
    for (Mode mode : {sceneOnly, planar, cube}) std::printf(" %s-triangles %d", modeNames[mode], triangles[mode]);
    std::printf("\n");
    shutdown();
    return 0;
}
