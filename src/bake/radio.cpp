// The baker's life: creation, the radio commands, and the finish that gives the textures
// their roles back, writes the light maps and mesh files and restores the engine.
// Main thread.
#include "bake/radio.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bake/bake.h"
#include "bake/light_map_paint.h"
#include "core/command_match.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl_context.h"
#include "platform/platform.h"
#include "resources/texture.h"
#include "scene/mesh_file.h"
#include "scene/object.h"

namespace tessary {

namespace {

// A radio command: the keyword, how many of a1..a5 it reads and what it does with them.
struct RadioCommand {
    const char *keyword;
    int args;
    void (*run)(Engine &, cRadio &, const float *a);
};

// Sets a per-object bake setting on every object in slots 0 .. count - 1.
void setEveryObject(Engine &e, int32_t cObject::*setting, int32_t value) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) object->*setting = value;
}

// "lmoangle", "polyodiv": the setting of object a1, when that slot holds one.
template <int32_t cObject::*setting>
void setOneObject(Engine &e, cRadio &, const float *a) {
    if (cObject *object = e.table.objects.at(truncateToInt(a[0]))) object->*setting = truncateToInt(a[1]);
}

// Frees every light map of every object and drops its corners.
void resetLightMaps(Engine &e, cRadio &, const float *) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        cObject *object = objects.at(i);
        if (!object) continue;
        for (MeshGroup &group : object->groups)
            for (FaceSet &set : group.faceSets) {
                if (set.lightMap >= 1 && set.lightMap < lightMapSlots) freeTexture(e, set.lightMap);
                set.lightMap = 0;
                set.lightMapCorners.clear();
            }
    }
}

constexpr RadioCommand radioCommands[] = {
    {"calc", 0, [](Engine &e, cRadio &r, const float *) { bakeLightMaps(e, r); }},
    {"litpower", 1, [](Engine &, cRadio &r, const float *a) { r.litPower = a[0]; }},
    {"lmsize", 1, [](Engine &, cRadio &r, const float *a) { r.lightMapSize = truncateToInt(a[0]); }},
    {"scrsize", 1, [](Engine &, cRadio &r, const float *a) { r.viewSize = truncateToInt(a[0]); }},
    {"lmangle", 1, [](Engine &e, cRadio &, const float *a) { setEveryObject(e, &cObject::lightMapAngle, truncateToInt(a[0])); }},
    {"lmoangle", 2, setOneObject<&cObject::lightMapAngle>},
    {"polydiv", 1, [](Engine &e, cRadio &, const float *a) { setEveryObject(e, &cObject::lightMapDepth, truncateToInt(a[0])); }},
    {"polyodiv", 2, setOneObject<&cObject::lightMapDepth>},
    {"darklevel", 1, [](Engine &, cRadio &r, const float *a) { r.darkLevel = truncateToInt(a[0]); }},
    {"lowshadow", 1, [](Engine &, cRadio &r, const float *a) { r.darkLevel = truncateToInt(a[0]); }},
    {"savemode", 1, [](Engine &, cRadio &r, const float *a) { r.saveMode = truncateToInt(a[0]) != 0; }},
    {"texreset", 0, resetLightMaps},
};

// Every face set the baker holds gets its roles back and its corners inset. In save mode the
// light maps and then the mesh file of every object are written under the object's baked
// name, all of them or, when any cannot be written, none.
void finishFaceSets(Engine &e, cRadio &radio) {
    FileBatch files;
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        cObject *object = objects.at(i);
        if (!object) continue;
        const std::string name = bakedName(e, i);
        bool held = false;
        for (size_t g = 0; g < object->groups.size(); ++g)
            for (size_t s = 0; s < object->groups[g].faceSets.size(); ++s) {
                FaceSet &set = object->groups[g].faceSets[s];
                if (set.bakeNumber == 0) continue;
                held = true;
                const std::vector<uint8_t> &file = radio.lightMapFiles[set.bakeNumber];
                releaseFaceSet(set);
                if (!radio.saveMode || file.empty()) continue;
                stageDataFile(files, dataFilePath(e, lightMapName(name, int(g), int(s)), "png"),
                              [&](FILE *out) { return writeLightMap(out, file); });
            }
        if (held && radio.saveMode)
            stageDataFile(files, dataFilePath(e, name, "gfx"), [&](FILE *out) { return writeMesh(out, *object); });
    }
    const bool any = files.failed || !files.files.empty();
    if (!commitDataFiles(files) && any)
        reportFileProblem(e.dataFolder, "no file of the bake was written, every old one is kept");
    for (std::vector<uint8_t> &file : radio.lightMapFiles) file.clear();
}

}  // namespace

cRadio::cRadio(Engine &owner)
    : savedEmbossBump(owner.embossBump),
      savedLightMaps(owner.lightMaps),
      savedMultisample(owner.multisample),
      savedEnvMapping(owner.envMapping),
      savedDot3Specular(owner.dot3Specular),
      engine(&owner),
      savedCameraTranslation(owner.cameraTranslation),
      savedCameraRotation(owner.cameraRotation) {
    Engine &e = owner;
    setEveryObject(e, &cObject::lightMapAngle, 120);
    setEveryObject(e, &cObject::lightMapDepth, 1);
    if (!platform::makeCurrent(e.window, e.glContext)) return;
    glDisable(GL_LIGHTING);
    if (e.multisample) glDisable(GL_MULTISAMPLE_ARB);
    lambertImage = loadTexture(e, "lambert", GL_CLAMP_TO_EDGE);
    if (lambertImage == 0) return;
    quadList = glGenLists(1);
    glNewList(quadList, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glEnd();
    glEndList();
}

cRadio::~cRadio() {
    Engine &e = *engine;
    const bool gl = platform::makeCurrent(e.window, e.glContext);
    if (gl) platform::setCursor(platform::Cursor::wait);
    {
        const std::lock_guard<std::mutex> held(lock);
        if (lambertImage != 0) {
            freeTexture(e, lambertImage);
            if (gl) glDeleteLists(quadList, 1);
        }
        finishFaceSets(e, *this);
        e.embossBump = savedEmbossBump;
        e.lightMaps = savedLightMaps;
        e.multisample = savedMultisample;
        e.envMapping = savedEnvMapping;
        e.dot3Specular = savedDot3Specular;
        e.cameraTranslation = savedCameraTranslation;
        e.cameraRotation = savedCameraRotation;
        if (gl) {
            if (e.multisample) glEnable(GL_MULTISAMPLE_ARB);
            setProjection(e, e.nearClip, e.farClip, e.fov);
            glViewport(0, 0, e.windowWidth, e.windowHeight);
        }
    }
    if (gl) platform::setCursor(platform::Cursor::arrow);
}

int32_t newRadio(Engine &e) {
    e.baker.reset();
    e.baker = std::make_unique<cRadio>(e);
    return 1;
}

bool handleRadioCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    result = 0;
    if (!e.baker) return true;
    const RadioCommand *command = matchCommand(radioCommands, name);
    if (!command) return false;
    command->run(e, *e.baker, args);
    return true;
}

CommandList radioCommandList() { return listCommands(radioCommands); }

namespace {

constexpr GenericCommand radioGenericCommands[] = {
    {kindNew, 14, "cRad", 0, [](Engine &e, const float *) { return newRadio(e); }},
    {kindDelete, 15, "cRadio", 0, [](Engine &e, const float *) {
         e.baker.reset();
         return 1;
     }},
};

}  // namespace

constinit const ClassRow radioRow{
    .statement = "radio",
    .kind = 10,
    .listRank = 15,
    .generic = radioGenericCommands,
    .commands = handleRadioCommand,
    .commandList = radioCommandList,
    // The baker finishes while the objects whose face sets it holds still exist.
    .teardown = [](Engine &e) { e.baker.reset(); },
};

}  // namespace tessary
