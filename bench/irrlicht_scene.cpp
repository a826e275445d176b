// The benchmark scene drawn by Irrlicht 1.8 with its OpenGL driver: the same mesh, texture,
// lights, window, projection and turning camera as scene_bench.
// usage: irrlicht_scene DATA_FOLDER FRAMES   (prints milliseconds per frame)
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "irrlicht_device.h"
#include "scene_layout.h"

using namespace irr;

namespace {

void pointCamera(scene::ICameraSceneNode *camera, float yawDegrees) {
    const float yaw = yawDegrees * core::DEGTORAD;
    const core::vector3df eye(0, scene_layout::eyeHeight, 0);
    camera->setTarget(eye + core::vector3df(std::sin(yaw), 0, std::cos(yaw)));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: irrlicht_scene DATA_FOLDER FRAMES\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int frames = std::atoi(argv[2]);
    IrrlichtDevice *device = createPeerDevice(scene_layout::windowWidth, scene_layout::windowHeight);
    if (!device) return 1;
    video::IVideoDriver *driver = device->getVideoDriver();
    scene::ISceneManager *scene = device->getSceneManager();

    scene::IAnimatedMesh *mesh = scene->getMesh((folder + "torus.obj").c_str());
    video::ITexture *texture = driver->getTexture((folder + "checker.png").c_str());
    if (!mesh || !texture) return 1;
    for (int i = 0; i < scene_layout::columns * scene_layout::rows; ++i) {
        float x, z;
        scene_layout::position(i, x, z);
        scene::IMeshSceneNode *node = scene->addMeshSceneNode(mesh->getMesh(0), nullptr, -1, core::vector3df(x, 0, z));
        node->setMaterialTexture(0, texture);
        node->setMaterialFlag(video::EMF_LIGHTING, true);
        node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
    }
    for (const auto &p : scene_layout::lights)
        scene->addLightSceneNode(nullptr, core::vector3df(p[0], p[1], p[2]), video::SColorf(1, 1, 1), 2000);
    scene::ICameraSceneNode *camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, scene_layout::eyeHeight, 0));
    camera->setFOV(scene_layout::fov * core::DEGTORAD);
    camera->setNearValue(scene_layout::nearClip);
    camera->setFarValue(scene_layout::farClip);
    camera->setAspectRatio(float(scene_layout::windowWidth) / scene_layout::windowHeight);

    float yaw = 0;
    auto drawFrame = [&] {
        yaw += scene_layout::yawStep;
        pointCamera(camera, yaw);
        device->run();
        driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
    };
    for (int i = 0; i < 20; ++i) drawFrame();  // warm-up, as the engine's
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("turning %.3f triangles %u\n", ms / frames, driver->getPrimitiveCountDrawn());
    device->drop();
    return 0;
}
