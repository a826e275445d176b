// The benchmark scenes drawn by Irrlicht 1.8 with its OpenGL driver: the same meshes,
// texture, lights, window, projection and camera as scene_bench. The tori with the camera
// turning; with --spheres, the spheres with the camera still.
// usage: irrlicht_scene [--spheres] DATA_FOLDER FRAMES   (prints wall and CPU milliseconds per frame)
#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_times.h"
#include "irrlicht_device.h"
#include "scene_layout.h"
#include "sphere_layout.h"

using namespace irr;

namespace {

// The target lies one unit from the eye at the eye's own height, so the view stays level: yaw 0
// looks along +z, yaw 90 along +x. The eye is taken from scene_layout and not from the camera
// node, so this suits only a camera standing at the tori scene's eye.
void pointCamera(scene::ICameraSceneNode *camera, float yawDegrees) {
    const float yaw = yawDegrees * core::DEGTORAD;
    const core::vector3df eye(0, scene_layout::eyeHeight, 0);
    camera->setTarget(eye + core::vector3df(std::sin(yaw), 0, std::cos(yaw)));
}

// Takes fov in degrees and converts it, since Irrlicht wants radians. No target is set here: the
// caller must aim the camera, once in buildSpheres or before each draw through pointCamera.
scene::ICameraSceneNode *addCamera(scene::ISceneManager *scene, const core::vector3df &eye, float nearClip, float farClip,
                                   float fov) {
    scene::ICameraSceneNode *camera = scene->addCameraSceneNode(nullptr, eye);
    camera->setFOV(fov * core::DEGTORAD);
    camera->setNearValue(nearClip);
    camera->setFarValue(farClip);
    // The cast must come before the division: 1200 / 800 gives 1.5, but as integers it would give
    // 1 and stretch the picture.
    camera->setAspectRatio(float(scene_layout::windowWidth) / scene_layout::windowHeight);
    return camera;
}

// All nodes of a scene share frame 0 of one mesh, while texture and flags are set on each node's
// own materials. With a null parent the node hangs under the scene's root, and the scene manager
// owns it.
void addMeshNode(scene::ISceneManager *scene, scene::IAnimatedMesh *mesh, video::ITexture *texture,
                 const core::vector3df &position, bool trilinear) {
    scene::IMeshSceneNode *node = scene->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, position);
    node->setMaterialTexture(0, texture);
    node->setMaterialFlag(video::EMF_LIGHTING, true);
    if (trilinear) node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
}

// The tori: the camera turns every frame.
scene::ICameraSceneNode *buildTori(scene::ISceneManager *scene, scene::IAnimatedMesh *mesh, video::ITexture *texture) {
    // Index 0 lands at x = (0 - 7) * 120 = -840 and z = (0 - 4.5) * 120 = -540; the last index,
    // 149, mirrors it at 840, 540.
    for (int i = 0; i < scene_layout::columns * scene_layout::rows; ++i) {
        float x, z;
        scene_layout::position(i, x, z);
        addMeshNode(scene, mesh, texture, core::vector3df(x, 0, z), true);
    }
    // The last argument is the light's radius. The torus centre farthest from a light is about
    // 1447 units away, so 2000 reaches the whole grid.
    for (const auto &p : scene_layout::lights)
        scene->addLightSceneNode(nullptr, core::vector3df(p[0], p[1], p[2]), video::SColorf(1, 1, 1), 2000);
    return addCamera(scene, core::vector3df(0, scene_layout::eyeHeight, 0), scene_layout::nearClip, scene_layout::farClip,
                     scene_layout::fov);
}

// The spheres: bilinear mip-mapped filtering (Irrlicht's default), the camera still.
scene::ICameraSceneNode *buildSpheres(scene::ISceneManager *scene, scene::IAnimatedMesh *mesh, video::ITexture *texture) {
    for (int i = 0; i < sphere_layout::columns * sphere_layout::rows; ++i) {
        float x, y, z;
        sphere_layout::position(i, x, y, z);
        addMeshNode(scene, mesh, texture, core::vector3df(x, y, z), false);
    }
    const float *p = sphere_layout::light;
    scene->addLightSceneNode(nullptr, core::vector3df(p[0], p[1], p[2]), video::SColorf(1, 1, 1), 2000);
    const float *eye = sphere_layout::eye, *target = sphere_layout::target;
    scene::ICameraSceneNode *camera = addCamera(scene, core::vector3df(eye[0], eye[1], eye[2]), sphere_layout::nearClip,
                                                sphere_layout::farClip, sphere_layout::fov);
    // Setting the target once is enough, because drawFrame leaves the camera alone in the spheres
    // scene.
    camera->setTarget(core::vector3df(target[0], target[1], target[2]));
    return camera;
}

}  // namespace

int main(int argc, char **argv) {
    // The flag counts only with exactly four arguments; any other first word in that form ends in
    // the usage message.
    const bool spheres = argc == 4 && std::strcmp(argv[1], "--spheres") == 0;
    if (argc != 3 && !spheres) {
        std::fprintf(stderr, "usage: irrlicht_scene [--spheres] DATA_FOLDER FRAMES\n");
        return 2;
    }
    // Folder and frame count are read from the end of argv, so both forms of the command line
    // share this code.
    const std::string folder = std::string(argv[argc - 2]) + "/";
    const int frames = std::atoi(argv[argc - 1]);
    IrrlichtDevice *device = createPeerDevice(scene_layout::windowWidth, scene_layout::windowHeight);
    if (!device) return 1;
    video::IVideoDriver *driver = device->getVideoDriver();
    scene::ISceneManager *scene = device->getSceneManager();

    // Irrlicht's mesh and texture caches own these two, so they are not dropped here and live as
    // long as the device.
    scene::IAnimatedMesh *mesh = scene->getMesh((folder + (spheres ? "sphere.obj" : "torus.obj")).c_str());
    video::ITexture *texture = driver->getTexture((folder + "checker.png").c_str());
    if (!mesh || !texture) return 1;
    scene::ICameraSceneNode *camera = spheres ? buildSpheres(scene, mesh, texture) : buildTori(scene, mesh, texture);

    // Kept outside the lambda so that the turn carries on between loops: the warm-up ends at 20 *
    // 0.6 = 12 degrees and the first timed frame is drawn at 12.6.
    float yaw = 0;
    auto drawFrame = [&] {
        if (!spheres) {
            yaw += scene_layout::yawStep;
            pointCamera(camera, yaw);
        }
        device->run();
        driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
    };
    for (int i = 0; i < 20; ++i) drawFrame();  // warm-up, as the engine's
    // Created after the warm-up to keep those 20 frames out of the result.
    const bench::FrameTimer timer;
    for (int i = 0; i < frames; ++i) drawFrame();
    const bench::FrameTimes times = timer.perFrame(frames);
    const char *name = spheres ? "still" : "turning";
    // The name is printed twice to form the labels scene_bench uses, such as "turning" and
    // "cputurning". The triangle count is that of the last frame and must be read before the
    // device is dropped.
    std::printf("%s %.3f cpu%s %.3f triangles %u\n", name, times.wall, name, times.cpu, driver->getPrimitiveCountDrawn());
    device->drop();
    return 0;
}
