// The engine's side of the drawing benchmark scenes (scene_layout.h, sphere_layout.h):
// commands sent as the script would, the scene built, and one frame of the frame loop.
#pragma once

#include <cstdint>

#include "core/camera.h"
#include "core/dispatch.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"
#include "scene_layout.h"
#include "sphere_layout.h"

namespace bench {

using namespace tessary;

inline int32_t command(Engine &e, uint8_t kind, const char *name, float a0 = 0, float a1 = 0, float a2 = 0, float a3 = 0,
                       float a4 = 0) {
    const float args[5] = {a0, a1, a2, a3, a4};
    int32_t result = 0;
    dispatch(e, kind, name, args, result);
    return result;
}

inline void buildBenchScene(Engine &e) {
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

// The still scene: bilinear mip-mapped filtering, as the peer's default.
inline void buildSphereScene(Engine &e) {
    command(e, kindScene, "tfilter", 2);
    const int texture = command(e, kindLoad, "checker", -1);
    for (int i = 0; i < sphere_layout::columns * sphere_layout::rows; ++i) {
        const float slot = float(command(e, kindLoad, "sphere", -1));
        float x, y, z;
        sphere_layout::position(i, x, y, z);
        command(e, 1, "position", slot, x, y, z);
        command(e, 1, "texture", slot, float(texture));
        command(e, 1, "diffuse", slot, 1, 1, 1);
        command(e, 1, "lighted", slot, 1);
        command(e, 1, "smooth", slot, 1);
        command(e, 1, "active", slot, 1);
    }
    const float light = float(command(e, kindNew, "cLight", -1));
    const float *p = sphere_layout::light;
    command(e, 6, "position", light, p[0], p[1], p[2]);
    command(e, 6, "active", light, 1);
    command(e, kindScene, "camera", sphere_layout::nearClip, sphere_layout::farClip, sphere_layout::fov);
    command(e, kindScene, "position", sphere_layout::eye[0], sphere_layout::eye[1], sphere_layout::eye[2]);
    command(e, kindScene, "rotation", sphere_layout::pitch, 0, 0);
}

// An engine in batch mode on the data folder, recording every frame into recordFolder (an
// existing folder) when one is given; null when no window could be opened.
inline Engine *start(const char *dataFolder, const char *recordFolder = nullptr) {
    RunOptions options;
    options.batch = true;
    options.dataFolder = dataFolder;
    if (recordFolder) options.recordFolder = recordFolder;
    return startup(options) ? engine : nullptr;
}

// The same with the benchmark scene built.
inline Engine *startWithScene(const char *dataFolder, const char *recordFolder = nullptr) {
    Engine *e = start(dataFolder, recordFolder);
    if (e) buildBenchScene(*e);
    return e;
}

inline void renderFrame(Engine &e) {
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    if (prepareFrame(e)) {
        drawScene(e);
        finishFrame(e);
    }
}

}  // namespace bench
