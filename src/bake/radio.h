// cRadio: the radiosity light-map baker. A bake gathers light at sample points of every
// triangle of the lit, active objects, looking from each point along the triangle's normal,
// and paints the averages into one light map per face set; destroying the baker gives the
// textures their roles back and, in save mode, writes every light map as a PNG image and every
// baked object as an engine mesh file, all of them or none, which the next load of the object
// picks up.
// Main thread. The one baker lives in the engine's `baker` field; it owns its light-map
// files, the Lambert image (a texture-table entry) and the display list of its quad.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/gl.h"
#include "core/types.h"

namespace tessary {

struct ClassRow;
struct Engine;

// Light maps are numbered 1 .. 254 over the face sets of a bake; later face sets get none.
constexpr int lightMapSlots = 255;

struct cRadio {
    // Saves the engine's switches and camera, sets every existing object's lightMapAngle and
    // lightMapDepth to 120 and 1, turns GL lighting and multisampling off and loads the
    // Lambert image.
    explicit cRadio(Engine &owner);
    // Gives baked face sets their texture roles back, insets their corners, writes the light
    // maps and mesh files in save mode (all or none, under the objects' bakedName) and restores
    // the engine.
    ~cRadio();
    cRadio(const cRadio &) = delete;
    cRadio &operator=(const cRadio &) = delete;

    std::mutex lock;                 // held during a bake and during destruction
    bool saveMode = true;            // destruction writes image and mesh files ("savemode")
    float litPower = 4.0f;           // gain of the samples brighter than darkLevel
    bool savedEmbossBump, savedLightMaps, savedMultisample, savedEnvMapping, savedDot3Specular;
    Engine *engine;                  // owner
    Vec3 savedCameraTranslation;     // the camera at creation
    Vec3 savedCameraRotation;
    GLuint quadList = 0;             // full-view quad of the Lambert overlay, 0 without the image
    int32_t lambertImage = 0;        // texture index of "lambert", 0 when not found
    int32_t lightMapSize = 256;      // pixels, width and height of every light map ("lmsize")
    int32_t viewSize = 64;           // pixels, width and height of a sample view ("scrsize")
    int32_t darkLevel = 1;           // brightness threshold of the lit-power gain ("darklevel")
    // The PNG file of each numbered light map of the last bake, written at destruction in save
    // mode; empty when none. Kept as files, so that a bake holds one light map's pixels at a time.
    std::array<std::vector<uint8_t>, lightMapSlots> lightMapFiles;

    // Our additions.
    int32_t bakedSize = 0;           // side of the light maps of the last bake
    int32_t viewsPerReadBack = 0;    // most sample views read back at once; 0: all the window holds
    int64_t viewsRendered = 0;       // sample views rendered by this baker
    int64_t readBacks = 0;           // read-backs of sample views
};

// "new cRad...": destroys any baker, creates one; answers 1.
int32_t newRadio(Engine &engine);
// The radio commands (kind 10; a1..a5 are args[0..4]). Without a baker they are recognised
// and do nothing; false when the name holds none of the baker's keywords. Every one answers 0.
bool handleRadioCommand(Engine &engine, const char *name, const float args[5], int32_t &result);

// The class's row in the engine's table of classes.
extern const ClassRow radioRow;

}  // namespace tessary
