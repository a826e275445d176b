// Frame time of the benchmark scene drawn by the engine: the frame loop's own steps, with
// the camera turning every frame so that every object is culled again, then with the
// camera still, and the culling with its index uploads alone.
// usage: scene_bench DATA_FOLDER FRAMES   (needs a display; DATA_FOLDER holds torus.obj and
// checker.png)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/camera.h"
#include "core/engine.h"
#include "core/gl.h"
#include "engine_driver.h"
#include "scene/culling.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene_layout.h"

using namespace tessary;
using Clock = std::chrono::steady_clock;

namespace {

void buildScene(Engine &e) {
    // Trilinear without anisotropy, as the peer filters: llvmpipe filters anisotropically
    // at a small fraction of the speed.
    command(e, kindScene, "tfilter", 5);
    const int texture = command(e, kindLoad, "checker", -1);
    for (int i = 0; i < scene_layout::columns * scene_layout::rows; ++i) {
        const float slot = float(command(e, kindLoad, "torus", -1));
        float x, z;
        scene_layout::position(i, x, z);
        command(e, 1, "position", slot, x, 0, z);
        command(e, 1, "texture", slot, float(texture));
        command(e, 1, "diffuse", slot, 1, 1, 1);
        command(e, 1, "lighted", slot, 1);
        command(e, 1, "smooth", slot, 1);
        command(e, 1, "active", slot, 1);
    }
    for (const auto &p : scene_layout::lights) {
        const float light = float(command(e, kindNew, "cLight", -1));
        command(e, 6, "position", light, p[0], p[1], p[2]);
        command(e, 6, "active", light, 1);
    }
    command(e, kindScene, "camera", scene_layout::nearClip, scene_layout::farClip, scene_layout::fov);
    setCameraPosition(e, 0, scene_layout::eyeHeight, 0);
}

// Milliseconds per frame over the given frames; turning advances the camera each frame.
double timeFrames(Engine &e, int frames, bool turning) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (turning) setCameraRotation(e, 0, e.cameraRotation.y + scene_layout::yawStep, 0);
        frame(e);
    }
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

// Milliseconds per frame of the visibility pass of every object, uploads included.
double timeCulling(Engine &e, int frames) {
    glLoadIdentity();
    glRotatef(e.cameraRotation.y, 0, 1, 0);
    glTranslatef(e.cameraTranslation.x, e.cameraTranslation.y, e.cameraTranslation.z);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i)
        for (int o = 0; o < e.table.objects.count; ++o) {
            cObject &object = *e.table.objects.at(o);
            pushTransform(object);
            updateVisibility(e, object);
            glPopMatrix();
        }
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scene_bench DATA_FOLDER FRAMES\n");
        return 2;
    }
    RunOptions options;
    options.batch = true;
    options.dataFolder = argv[1];
    if (!startup(options)) return 1;
    Engine &e = *engine;
    const int frames = std::atoi(argv[2]);
    buildScene(e);
    timeFrames(e, 20, true);  // warm-up: first uploads, caches
    const double turning = timeFrames(e, frames, true);
    const double still = timeFrames(e, frames, false);
    const double culling = timeCulling(e, frames);
    int triangles = e.trianglesDrawn;
    std::printf("turning %.3f still %.3f culling %.3f triangles %d\n", turning, still, culling, triangles);
    shutdown();
    return 0;
}
