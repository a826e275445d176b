// The shadow benchmark scene drawn by Irrlicht 1.8 with its OpenGL driver and its stencil
// shadow volume nodes in depth-pass mode: the same meshes, light path, window, projection
// and camera as shadow_bench.
// usage: irrlicht_shadow DATA_FOLDER FRAMES   (prints wall and CPU milliseconds per frame)
#include <GL/gl.h>
#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_times.h"
#include "irrlicht_device.h"
#include "shadow_layout.h"

using namespace irr;

namespace {

// Serves both the light's creation at step 0 and each later move, so both follow the same path.
core::vector3df lightPosition(int step) {
    float x, y, z;
    shadow_layout::light(step, x, y, z);
    return {x, y, z};
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: irrlicht_shadow DATA_FOLDER FRAMES\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int frames = std::atoi(argv[2]);
    IrrlichtDevice *device = createPeerDevice(shadow_layout::windowWidth, shadow_layout::windowHeight);
    if (!device) return 1;
    video::IVideoDriver *driver = device->getVideoDriver();
    scene::ISceneManager *scene = device->getSceneManager();

    scene::IAnimatedMesh *floorMesh = scene->getMesh((folder + "floor.obj").c_str());
    scene::IAnimatedMesh *torus = scene->getMesh((folder + "torus.obj").c_str());
    if (!floorMesh || !torus) return 1;
    scene::IMeshSceneNode *floor = scene->addMeshSceneNode(floorMesh->getMesh(0));
    floor->setMaterialFlag(video::EMF_LIGHTING, true);
    // The nodes are kept because their shadow volumes are added only after the plain frames have
    // been timed.
    scene::IMeshSceneNode *casters[shadow_layout::columns * shadow_layout::rows];
    for (int i = 0; i < shadow_layout::columns * shadow_layout::rows; ++i) {
        float x, z;
        shadow_layout::position(i, x, z);
        casters[i] = scene->addMeshSceneNode(torus->getMesh(0), nullptr, -1,
                                             core::vector3df(x, shadow_layout::casterHeight, z),
                                             core::vector3df(shadow_layout::casterTilt, 0, 0));
        casters[i]->setMaterialFlag(video::EMF_LIGHTING, true);
    }
    scene::ILightSceneNode *light = scene->addLightSceneNode(nullptr, lightPosition(0), video::SColorf(1, 1, 1), 2000);
    // SColor takes alpha first, as 0 to 255. Adding 0.5 makes the truncating cast round to
    // nearest: a shade of 0.5 gives 127.5 + 0.5 = 128.
    scene->setShadowColor(video::SColor(u32(shadow_layout::shade[3] * 255 + 0.5f), 0, 0, 0));
    const core::vector3df eye(shadow_layout::eye[0], shadow_layout::eye[1], shadow_layout::eye[2]);
    const core::vector3df target(shadow_layout::target[0], shadow_layout::target[1], shadow_layout::target[2]);
    scene::ICameraSceneNode *camera = scene->addCameraSceneNode(nullptr, eye, target);
    camera->setFOV(shadow_layout::fov * core::DEGTORAD);
    camera->setNearValue(shadow_layout::nearClip);
    camera->setFarValue(shadow_layout::farClip);
    camera->setAspectRatio(float(shadow_layout::windowWidth) / shadow_layout::windowHeight);

    // Shared by all the runs below, so the light never jumps back: the first warm-up ends at step
    // 20, the plain moving run covers the next steps, and the shadowed runs go on from there.
    int step = 0;
    auto timeFrames = [&](int count, bool moving) {
        const bench::FrameTimer timer;
        for (int i = 0; i < count; ++i) {
            // Moved before drawAll, which updates the node positions, so the frame is drawn with
            // the new light. The increment comes first because step 0 was used when the light was
            // created.
            if (moving) light->setPosition(lightPosition(++step));
            device->run();
            driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
            scene->drawAll();
            driver->endScene();
        }
        return timer.perFrame(count);
    };
    timeFrames(20, true);  // warm-up, as the engine's
    // The two initialisers run from left to right: the still frames use the light where the
    // warm-up left it, then the moving ones carry it on. Both must come before the shadow nodes
    // are added, as those stay in the scene.
    const bench::FrameTimes plainStill = timeFrames(frames, false), plainMoving = timeFrames(frames, true);
    // A null shadow mesh makes Irrlicht build the volume from the caster's own mesh, and false
    // turns depth-fail off. Depth-pass counting holds only while the camera stays outside the
    // volumes.
    for (scene::IMeshSceneNode *caster : casters) caster->addShadowVolumeSceneNode(nullptr, -1, false, shadow_layout::extrusion);
    // A second warm-up, since the first frames with shadows have volumes to build that the plain
    // frames never needed.
    timeFrames(20, true);
    const bench::FrameTimes still = timeFrames(frames, false), moving = timeFrames(frames, true);
    // Asks the GL context for the sample count it really has, which may differ from the one
    // requested. This needs Irrlicht's context to be current, so it comes before the drop.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // The triangle count belongs to the last frame drawn, a moving one with shadows, and not to
    // the plain runs.
    std::printf("still %.3f moving %.3f plainstill %.3f plainmoving %.3f cpustill %.3f cpumoving %.3f cpuplainstill %.3f "
                "cpuplainmoving %.3f triangles %u samples %d\n",
                still.wall, moving.wall, plainStill.wall, plainMoving.wall, still.cpu, moving.cpu, plainStill.cpu,
                plainMoving.cpu, driver->getPrimitiveCountDrawn(), samples);
    device->drop();
    return 0;
}
