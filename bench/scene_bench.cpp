// Frame time of the benchmark scenes drawn by the engine. The tori (scene_layout.h): the
// frame loop's own steps with the camera turning every frame so that every object is culled
// again, then with the camera still, and the culling with its index uploads alone; with a
// record folder every frame is also recorded as --record does, and the recording's costs per
// frame are printed. The spheres (sphere_layout.h): the still camera's frames.
// usage: scene_bench DATA_FOLDER FRAMES [RECORD_FOLDER]   (needs a display; DATA_FOLDER holds
//          torus.obj and checker.png)
//        scene_bench --spheres DATA_FOLDER FRAMES   (DATA_FOLDER holds sphere.obj and checker.png)
// Times are wall and CPU milliseconds per frame (the CPU time of every thread, the software
// renderer's included).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_scene.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/gl.h"
#include "frame_times.h"
#include "resources/frame_recording.h"
#include "scene/culling.h"
#include "scene/light.h"
#include "scene/object.h"

using namespace tessary;
using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds per frame over the given frames; turning advances the camera each frame.
FrameTimes timeFrames(Engine &e, int frames, bool turning) {
    const FrameTimer timer;
    for (int i = 0; i < frames; ++i) {
        if (turning) setCameraRotation(e, 0, e.cameraRotation.y + scene_layout::yawStep, 0);
        renderFrame(e);
    }
    glFinish();
    return timer.perFrame(frames);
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

int runTori(const char *folder, int frames, const char *recordFolder) {
    if (!startWithScene(folder, recordFolder)) return 1;
    Engine &e = *engine;
    timeFrames(e, 20, true);  // warm-up: first uploads, caches
    const FrameTimes turning = timeFrames(e, frames, true);
    const FrameTimes still = timeFrames(e, frames, false);
    const double culling = timeCulling(e, frames);
    int triangles = e.trianglesDrawn;
    std::printf("turning %.3f cputurning %.3f still %.3f culling %.3f triangles %d", turning.wall, turning.cpu, still.wall,
                culling, triangles);
    if (FrameRecording *recording = e.recording.get()) {
        std::string failure;
        closeRecording(*recording, failure);  // every frame written before the costs are read
        std::printf(" read %.3f write %.3f", recording->readMs / recording->framesTaken,
                    recording->writeMs / recording->framesWritten);
    }
    std::printf("\n");
    shutdown();
    return 0;
}

int runSpheres(const char *folder, int frames) {
    Engine *started = start(folder);
    if (!started) return 1;
    Engine &e = *started;
    buildSphereScene(e);
    timeFrames(e, 20, false);  // warm-up: first uploads, caches
    const FrameTimes still = timeFrames(e, frames, false);
    std::printf("still %.3f cpustill %.3f triangles %d\n", still.wall, still.cpu, e.trianglesDrawn);
    shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--spheres") == 0) return runSpheres(argv[2], std::atoi(argv[3]));
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: scene_bench DATA_FOLDER FRAMES [RECORD_FOLDER] | scene_bench --spheres DATA_FOLDER FRAMES\n");
        return 2;
    }
    return runTori(argv[1], std::atoi(argv[2]), argc == 4 ? argv[3] : nullptr);
}
