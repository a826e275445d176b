// The particle benchmark scene drawn by Irrlicht 1.8's particle system scene nodes: box
// emitters and a fade-out affector, the same texture, billboard size, blending, window and
// projection as particle_bench, about 1,000 live particles per node.
// usage: irrlicht_particles DATA_FOLDER FRAMES   (prints milliseconds per frame)
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "irrlicht_device.h"
#include "particle_layout.h"

using namespace irr;

int main(int argc, char **argv) {
    using namespace particle_layout;
    if (argc != 3) {
        std::fprintf(stderr, "usage: irrlicht_particles DATA_FOLDER FRAMES\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int frames = std::atoi(argv[2]);
    IrrlichtDevice *device = createPeerDevice(windowWidth, windowHeight);
    if (!device) return 1;
    video::IVideoDriver *driver = device->getVideoDriver();
    scene::ISceneManager *scene = device->getSceneManager();
    video::ITexture *texture = driver->getTexture((folder + "flame.png").c_str());
    if (!texture) return 1;

    // Lives of 1 to 2 seconds at 667 births a second keep about 1,000 particles a node.
    // Irrlicht looks down +z where the engine looks down -z: the rows stand at +distance.
    const video::SColor start(255, u32(255 * startColour[0]), u32(255 * startColour[1]), u32(255 * startColour[2]));
    const core::dimension2df size(2 * halfSize, 2 * halfSize);
    for (int i = 0; i < emitters; ++i) {
        scene::IParticleSystemSceneNode *node = scene->addParticleSystemSceneNode(false);
        const float x = emitterX(i), y = emitterY(i);
        scene::IParticleEmitter *emitter = node->createBoxEmitter(
            core::aabbox3df(x - boxHalf[0], y - boxHalf[1], distance - boxHalf[2], x + boxHalf[0], y + boxHalf[1],
                            distance + boxHalf[2]),
            core::vector3df(0, 0.02f, 0), 667, 667, start, start, 1000, 2000, 0, size, size);
        node->setEmitter(emitter);
        emitter->drop();
        scene::IParticleAffector *fade = node->createFadeOutParticleAffector(video::SColor(0, 0, 0, 0), 1000);
        node->addAffector(fade);
        fade->drop();
        node->setMaterialTexture(0, texture);
        node->setMaterialFlag(video::EMF_LIGHTING, false);
        node->setMaterialFlag(video::EMF_ZWRITE_ENABLE, false);
        node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
        // Source alpha / one, texture times vertex colour: the engine's additive billboards.
        video::SMaterial &material = node->getMaterial(0);
        material.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = video::pack_textureBlendFunc(video::EBF_SRC_ALPHA, video::EBF_ONE, video::EMFN_MODULATE_1X,
                                                                  video::EAS_TEXTURE | video::EAS_VERTEX_COLOR);
    }
    scene::ICameraSceneNode *camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, 0), core::vector3df(0, 0, 1));
    camera->setFOV(fov * core::DEGTORAD);
    camera->setNearValue(nearClip);
    camera->setFarValue(farClip);
    camera->setAspectRatio(float(windowWidth) / windowHeight);

    auto drawFrame = [&] {
        device->run();
        driver->beginScene(true, true, video::SColor(0, 0, 0, 0));
        scene->drawAll();
        driver->endScene();
    };
    // Warm-up past the longest life, so that births and deaths balance.
    const auto warm = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - warm < std::chrono::milliseconds(2500)) drawFrame();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const u32 triangles = driver->getPrimitiveCountDrawn();
    // The same frames without the particle nodes: clear and swap only.
    scene->clear();
    const auto bare = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) drawFrame();
    const double empty = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - bare).count();
    std::printf("particles %.3f empty %.3f triangles %u\n", ms / frames, empty / frames, triangles);
    device->drop();
    return 0;
}
