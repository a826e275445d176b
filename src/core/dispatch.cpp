// Scene command dispatch: the scene-wide commands and the generic load, delete, new and
// status commands. Main thread, inside the command ring's poll, between frames.
#include "core/dispatch.h"

#include <cstdio>
#include <span>
#include <string>

#include "anim/framer.h"
#include "bake/radio.h"
#include "core/camera.h"
#include "core/command_match.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/fade.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "platform/platform.h"
#include "effects/bloom.h"
#include "effects/blur.h"
#include "effects/deform.h"
#include "effects/flare.h"
#include "effects/fluid.h"
#include "effects/glow.h"
#include "effects/particles.h"
#include "effects/skybox.h"
#include "effects/texgfx.h"
#include "effects/water.h"
#include "resources/font.h"
#include "resources/image.h"
#include "resources/programs.h"
#include "resources/screenshot.h"
#include "resources/texture.h"
#include "scene/csg.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/object_commands.h"
#include "scene/shadow.h"
#include "script/tree.h"

namespace tessary {

namespace {

// ---- Scene commands (kind 0): a[0..4] are the arguments a1..a5. ----

using SceneHandler = void (*)(Engine &, const float *a);

struct SceneCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    SceneHandler run;
};

bool flag(float value) { return truncateToInt(value) != 0; }

void setDrawMode(Engine &e, const float *a) {
    e.defaultPrimitive = flag(a[0]) ? GL_TRIANGLES : GL_LINES;
    for (auto &slot : e.table.objects.slots)
        if (slot) slot->primitive = e.defaultPrimitive;
}

void setFogRange(Engine &e, const float *a) {
    e.fogStart = a[0];
    e.fogEnd = a[1];
    applyFog(e);
}

void resizeWindow(Engine &e, const float *a) {
    if (e.glContext) resize(e, truncateToInt(a[0]), truncateToInt(a[1]), 0);
}

void setWantedFps(Engine &e, const float *a) {
    e.wantFps = truncateToInt(a[0]);
    e.frameDelay = e.fps = e.frameCounter = 0;
}

// "shader", "vprog", "fprog": give object a1 the program a2.
void attachObjectProgram(Engine &e, const float *a, bool fragment) {
    const int index = truncateToInt(a[0]);
    const int id = truncateToInt(a[1]);
    cObject *object = e.table.objects.at(index);
    if (id != -1 && object) attachProgram(e, *object, fragment, id);
}

// "cubemap": the scene's cube map, from CUBEMAP_right ... CUBEMAP_front; missing faces are said.
void loadSceneCubeMap(Engine &e, const float *) {
    if (loadCubeMap(e, "CUBEMAP", true) != 0) return;
    const std::string missing = missingFacesText("cube map", e.dataFolder, "CUBEMAP", cubeMapFaceSuffixes);
    if (!missing.empty()) reportFileProblem(e.dataFolder + "CUBEMAP", missing);
}

constexpr SceneCommand sceneCommands[] = {
    {"start", 0, [](Engine &e, const float *) { e.running = true; }},
    {"stop", 0, [](Engine &e, const float *) { e.running = false; }},
    {"draw", 1, setDrawMode},
    {"fogrange", 2, setFogRange},
    {"fogcolor", 3, [](Engine &e, const float *a) { setFogColor(e, a[0], a[1], a[2]); }},
    {"fov", 1, [](Engine &e, const float *a) { setProjection(e, e.nearClip, e.farClip, a[0]); }},
    {"clip", 2, [](Engine &e, const float *a) { setProjection(e, a[0], a[1], e.fov); }},
    {"camera", 3, [](Engine &e, const float *a) { setProjection(e, a[0], a[1], a[2]); }},
    {"color", 3, [](Engine &e, const float *a) { setFogColor(e, a[0], a[1], a[2]); }},
    {"fade", 5, fadeCommand},
    {"size", 2, resizeWindow},
    {"save", 0, [](Engine &e, const float *) { saveScreenshot(e); }},
    {"cleanup", 0, [](Engine &e, const float *) { destroyAll(e); }},
    {"loadfont", 0, [](Engine &e, const float *) { loadFont(e); }},
    {"swaptex", 2, [](Engine &e, const float *a) { swapTextureNames(e, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"geometry", 1, [](Engine &e, const float *a) { e.geometryMode = truncateToInt(a[0]); }},
    {"wantfps", 1, setWantedFps},
    {"setspin", 2, [](Engine &e, const float *a) { setSpin(e, a[0], a[1]); }},
    {"spincam", 2, [](Engine &e, const float *a) { spinCamera(e, a[0], a[1]); }},
    {"position", 3, [](Engine &e, const float *a) { setCameraPosition(e, a[0], a[1], a[2]); }},
    {"rotation", 3, [](Engine &e, const float *a) { setCameraRotation(e, a[0], a[1], a[2]); }},
    {"tfilter", 1, [](Engine &e, const float *a) { setTextureFilter(e, truncateToInt(a[0])); }},
    {"transp", 1, [](Engine &e, const float *a) { e.alphaRef = a[0]; }},
    {"keybd", 1, [](Engine &e, const float *a) { e.keyboardEnabled = flag(a[0]); }},
    {"speed", 2, [](Engine &e, const float *a) { e.moveSpeed = a[0], e.turnSpeed = a[1]; }},
    {"focus", 1, [](Engine &e, const float *a) { e.focus = truncateToInt(a[0]); }},
    {"collide", 1, [](Engine &e, const float *a) { e.collide = flag(a[0]) ? 1 : 0; }},
    {"vertical", 1, [](Engine &e, const float *a) { e.vertical = flag(a[0]); }},
    {"key_rt", 1, [](Engine &e, const float *a) { e.keys.keyRight = truncateToInt(a[0]); }},
    {"key_lf", 1, [](Engine &e, const float *a) { e.keys.keyLeft = truncateToInt(a[0]); }},
    {"key_up", 1, [](Engine &e, const float *a) { e.keys.keyUp = truncateToInt(a[0]); }},
    {"key_dn", 1, [](Engine &e, const float *a) { e.keys.keyDown = truncateToInt(a[0]); }},
    {"cubemap", 0, loadSceneCubeMap},
    {"shader", 2, [](Engine &e, const float *a) { attachObjectProgram(e, a, false); }},
    {"vprog", 2, [](Engine &e, const float *a) { attachObjectProgram(e, a, false); }},
    {"fprog", 2, [](Engine &e, const float *a) { attachObjectProgram(e, a, true); }},
    {"shadparm", 5, [](Engine &e, const float *a) { setProgramParameter(e, false, truncateToInt(a[0]), a[1], a[2], a[3], a[4]); }},
    {"vpparm", 5, [](Engine &e, const float *a) { setProgramParameter(e, false, truncateToInt(a[0]), a[1], a[2], a[3], a[4]); }},
    {"fpparm", 5, [](Engine &e, const float *a) { setProgramParameter(e, true, truncateToInt(a[0]), a[1], a[2], a[3], a[4]); }},
};

bool sceneCommand(Engine &e, const char *name, const float *a) {
    const SceneCommand *command = matchCommand(sceneCommands, name);
    if (!command) return false;
    command->run(e, a);
    return true;
}

// ---- Load (kind 50): the first of these files that opens decides what is made. ----

enum class LoadAction { mesh, texture, program };

struct LoadProbe {
    const char *keyword;  // the file extension
    LoadAction action;
};

constexpr LoadProbe loadProbes[] = {
    {"gfx", LoadAction::mesh},      {"3ds", LoadAction::mesh},        {"obj", LoadAction::mesh},
    {"png", LoadAction::texture},   {"jpg", LoadAction::texture},     {"vp", LoadAction::program},
    {"fp", LoadAction::program},
};

bool hasVertices(const cObject &object) {
    for (const MeshGroup &group : object.groups)
        if (group.vertexCount > 0) return true;
    return false;
}

// The first file of the probe order that exists decides what is made; one that is there but
// gives nothing is reported (a reader that knows why has said so already).
bool loadCommand(Engine &e, const char *name, int32_t &result) {
    for (const LoadProbe &probe : loadProbes) {
        const std::string path = dataFilePath(e, name, probe.keyword);
        if (!dataFileExists(path)) continue;
        switch (probe.action) {
        case LoadAction::mesh:
            result = loadObject(e, name);
            if (result >= 0 && !hasVertices(*e.table.objects.at(result)))
                reportFileFailure(path, "no mesh could be read from it");
            break;
        case LoadAction::texture:
            result = loadTexture(e, name, GL_REPEAT);
            if (result == 0) reportFileFailure(path, "not a PNG or JPEG image the engine can read");
            break;
        case LoadAction::program:
            result = loadProgram(e, name);
            if (result == -1) reportFileFailure(path, "no ARB program the driver runs");
            break;
        }
        return true;
    }
    return false;
}

// ---- New (kind 52). ----

using GenericHandler = int32_t (*)(Engine &, const float *a);

struct GenericCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    GenericHandler run;
};

// A light, free (a1 = -1) or following object a1.
int32_t newLight(Engine &e, const float *a) {
    const int slot = createLight(e);
    if (slot >= 0) e.table.lights.at(slot)->object = truncateToInt(a[0]);
    return slot;
}

// An emitter, free (a1 = -1) or attached to object a1.
int32_t newParticle(Engine &e, const float *a) {
    const int slot = createParticle(e);
    if (slot >= 0) e.table.particles.at(slot)->object = truncateToInt(a[0]);
    return slot;
}

// Surfaces and deformers on object a1; the sky box without arguments.
int32_t newWater(Engine &e, const float *a) { return createWater(e, truncateToInt(a[0])); }
int32_t newFluid(Engine &e, const float *a) { return createFluid(e, truncateToInt(a[0])); }
int32_t newDeformer(Engine &e, const float *a) { return createDeformer(e, truncateToInt(a[0])); }
int32_t newSkybox(Engine &e, const float *) { return createSkybox(e); }

constexpr GenericCommand newCommands[] = {
    {"cFramer", 1, [](Engine &e, const float *a) { return createFramer(e, truncateToInt(a[0])); }},
    {"cDeform", 1, newDeformer},
    {"cParticle", 1, newParticle},
    {"cLight", 1, newLight},
    {"cFlare", 1, [](Engine &e, const float *a) { return newFlare(e, truncateToInt(a[0])); }},
    {"cWater", 1, newWater},
    {"cBloom", 0, [](Engine &e, const float *) { return newBloom(e); }},
    {"cGlow", 0, [](Engine &e, const float *) { return newGlow(e); }},
    {"cBlur", 0, [](Engine &e, const float *) { return newBlur(e); }},
    {"cShadow", 2, [](Engine &e, const float *a) { return createShadow(e, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"cCSG", 2, [](Engine &e, const float *a) { return createCsg(e, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {"cFluide", 1, newFluid},
    {"cTexgfx", 1, [](Engine &e, const float *a) { return createTexgfx(e, truncateToInt(a[0])); }},
    {"cSkybox", 0, newSkybox},         {"cRad", 0, [](Engine &e, const float *) { return newRadio(e); }},
};

// ---- Delete (kind 51): a[0] is the index within the class range. ----

// Frees an instance of a class range with what it owns. An index outside the range answers 0.
template <typename Range>
int32_t deleteFrom(Range &range, const float *a) {
    const int index = truncateToInt(a[0]);
    if (index < 0 || index >= range.capacity) return 0;
    if (auto *instance = range.at(index)) instance->active = false;
    range.remove(index);
    return 1;
}

template <typename Single>
int32_t deleteSingle(Single &single) {
    single.instance.reset();
    return 1;
}

int32_t deleteObjectCommand(Engine &e, const float *a) {
    const int index = truncateToInt(a[0]);
    if (index < 0 || index >= e.table.objects.capacity) return 0;
    return deleteObject(e, index);
}

constexpr GenericCommand deleteCommands[] = {
    {"cObject", 1, deleteObjectCommand},
    {"cShadow", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.shadows, a); }},
    {"cBlur", 0, [](Engine &e, const float *) { return deleteSingle(e.table.blur); }},
    {"cGlow", 0, [](Engine &e, const float *) { return deleteSingle(e.table.glow); }},
    {"cBloom", 0, [](Engine &e, const float *) { return deleteSingle(e.table.bloom); }},
    {"cCSG", 1, [](Engine &e, const float *a) { return deleteCsg(e, truncateToInt(a[0])); }},
    {"cLight", 1, [](Engine &e, const float *a) { return deleteLight(e, truncateToInt(a[0])); }},
    {"cFlare", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.flares, a); }},
    {"cWater", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.waters, a); }},
    {"cFluide", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.fluids, a); }},
    {"cTexgfx", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.texgfx, a); }},
    {"cParticle", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.particles, a); }},
    {"cSkybox", 0, [](Engine &e, const float *) { return deleteSingle(e.table.skybox); }},
    {"cDeform", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.deformers, a); }},
    {"cFramer", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.framers, a); }},
    {"cRadio", 0, [](Engine &e, const float *) {
         e.baker.reset();
         return 1;
     }},
    {"all", 0, [](Engine &e, const float *) { return destroyAll(e) ? 1 : 0; }},
};

// ---- Status (kind 53): a[0] is the index where one is needed. ----

// The active flag of an instance; 0 for an empty slot or an index outside the range.
template <typename Range>
int32_t activeFlag(const Range &range, const float *a) {
    const auto *instance = range.at(truncateToInt(a[0]));
    return instance && instance->active ? 1 : 0;
}

template <typename Single>
int32_t singleActiveFlag(const Single &single) {
    return single.instance && single.instance->active ? 1 : 0;
}

// A stored coordinate of object a1, truncated; 0 for an empty slot.
template <Vec3 cObject::*field, float Vec3::*axis>
int32_t objectCoordinate(Engine &e, const float *a) {
    const cObject *object = e.table.objects.at(truncateToInt(a[0]));
    return object ? truncateToInt(object->*field.*axis) : 0;
}

template <Vec3 Engine::*field, float Vec3::*axis>
int32_t cameraCoordinate(Engine &e, const float *) {
    return truncateToInt(e.*field.*axis);
}

constexpr GenericCommand statusCommands[] = {
    {"cFramer", 1, [](Engine &e, const float *a) { return activeFlag(e.table.framers, a); }},
    {"cDeform", 1, [](Engine &e, const float *a) { return activeFlag(e.table.deformers, a); }},
    {"cParticle", 1, [](Engine &e, const float *a) { return activeFlag(e.table.particles, a); }},
    {"cLight", 1, [](Engine &e, const float *a) {
         const cLight *light = e.table.lights.at(truncateToInt(a[0]));
         return light && light->on ? 1 : 0;
     }},
    {"cFlare", 1, [](Engine &e, const float *a) { return activeFlag(e.table.flares, a); }},
    {"cWater", 1, [](Engine &e, const float *a) { return activeFlag(e.table.waters, a); }},
    {"cFluide", 1, [](Engine &e, const float *a) { return activeFlag(e.table.fluids, a); }},
    {"cBloom", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.bloom); }},
    {"cGlow", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.glow); }},
    {"cBlur", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.blur); }},
    {"cShadow", 1, [](Engine &e, const float *a) { return activeFlag(e.table.shadows, a); }},
    {"cCSG", 1, [](Engine &e, const float *a) { return activeFlag(e.table.csgs, a); }},
    {"cTextgfx", 1, [](Engine &e, const float *a) { return activeFlag(e.table.texgfx, a); }},
    {"cSkybox", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.skybox); }},
    {"cObject", 1, [](Engine &e, const float *a) { return activeFlag(e.table.objects, a); }},
    {"cObjPX", 1, objectCoordinate<&cObject::position, &Vec3::x>},
    {"cObjPY", 1, objectCoordinate<&cObject::position, &Vec3::y>},
    {"cObjPZ", 1, objectCoordinate<&cObject::position, &Vec3::z>},
    {"cObjRX", 1, objectCoordinate<&cObject::rotation, &Vec3::x>},
    {"cObjRY", 1, objectCoordinate<&cObject::rotation, &Vec3::y>},
    {"cObjRZ", 1, objectCoordinate<&cObject::rotation, &Vec3::z>},
    {"cCamPX", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::x>},
    {"cCamPY", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::y>},
    {"cCamPZ", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::z>},
    {"cCamRX", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::x>},
    {"cCamRY", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::y>},
    {"cCamRZ", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::z>},
    {"keystate", 1, [](Engine &e, const float *a) { return truncateToInt(a[0]) == e.inputState ? 1 : 0; }},
    {"selection", 0, [](Engine &e, const float *) { return pickCenterObject(e); }},
};

bool genericCommand(std::span<const GenericCommand> table, Engine &e, const char *name, const float *a,
                    int32_t &result) {
    const GenericCommand *command = matchCommand(table, name);
    if (!command) return false;
    result = command->run(e, a);
    return true;
}

// ---- Class commands (kinds 1..16). ----

enum ClassKind : uint8_t {
    kindObject = 1,
    kindTexgfx = 2,
    kindWater = 3,
    kindParticle = 4,
    kindFlare = 5,
    kindLight = 6,
    kindSkybox = 7,
    kindFramer = 8,
    kindDeform = 9,
    kindRadio = 10,
    kindBloom = 11,
    kindBlur = 12,
    kindShadow = 13,
    kindCsg = 14,
    kindFluide = 15,
    kindGlow = 16,
};

// The classes' own command tables. A class whose module is still to be built finds its
// instance's slot empty: recognised, result 0, no effect.
bool classCommand(Engine &e, uint8_t kind, const char *name, const float *args, int32_t &result) {
    switch (kind) {
    case kindObject:
        return handleObjectCommand(e, name, args, result);
    case kindParticle:
        return handleParticleCommand(e, name, args, result);
    case kindLight:
        return handleLightCommand(e, name, args, result);
    case kindTexgfx:
        return handleTexgfxCommand(e, name, args, result);
    case kindFramer:
        return handleFramerCommand(e, name, args, result);
    case kindFlare:
        return handleFlareCommand(e, name, args, result);
    case kindRadio:
        return handleRadioCommand(e, name, args, result);
    case kindBloom:
        return handleBloomCommand(e, name, args, result);
    case kindBlur:
        return handleBlurCommand(e, name, args, result);
    case kindShadow:
        return handleShadowCommand(e, name, args, result);
    case kindCsg:
        return handleCsgCommand(e, name, args, result);
    case kindGlow:
        return handleGlowCommand(e, name, args, result);
    case kindWater:
        return handleWaterCommand(e, name, args, result);
    case kindSkybox:
        return handleSkyboxCommand(e, name, args, result);
    case kindDeform:
        return handleDeformCommand(e, name, args, result);
    case kindFluide:
        return handleFluidCommand(e, name, args, result);
    default:
        result = 0;
        return true;
    }
}

}  // namespace

std::string unrecognizedText(const Engine &e, uint8_t kind, const char *name) {
    if (kind == kindLoad) return missingLoadText(name, e.dataFolder);
    const SceneStatement *statement = statementOfCommand(kind);
    if (!statement) return std::string("unrecognized command '") + name + "'";
    // A sky box name that is no command names its faces; without the top face it is refused.
    const std::string faces = missingFacesText("sky box", e.dataFolder, name, skyboxFaceSuffixes);
    if (kind == kindSkybox && !faces.empty()) return faces;
    return unmatchedCommandText(statement->word, name);
}

std::string missingLoadText(const std::string &name, const std::string &dataFolder) {
    std::string tried;
    for (const LoadProbe &probe : loadProbes) tried += (tried.empty() ? name : ", ") + "." + probe.keyword;
    return "no file \"" + name + "\" (looked for " + tried + " in " + dataFolder + ")";
}

bool loadFileExists(const std::string &name, const std::string &dataFolder) {
    for (const LoadProbe &probe : loadProbes)
        if (dataFileExists(platform::resolvePath(dataFolder, name + "." + probe.keyword))) return true;
    return false;
}

bool dispatch(Engine &e, uint8_t kind, const char *name, const float args[5], int32_t &result) {
    result = 0;
    switch (kind) {
    case kindScene:
        return sceneCommand(e, name, args);
    case kindLoad:
        return loadCommand(e, name, result);
    case kindDelete:
        return genericCommand(deleteCommands, e, name, args, result);
    case kindNew:
        return genericCommand(newCommands, e, name, args, result);
    case kindStatus:
        return genericCommand(statusCommands, e, name, args, result);
    default:
        if (kind >= 1 && kind <= 16) return classCommand(e, kind, name, args, result);
        return true;  // kinds 17..49 and above 53: recognised, no effect
    }
}

CommandList sceneCommandList() { return listCommands(sceneCommands); }
CommandList loadCommandList() { return listCommands(loadProbes); }
CommandList newCommandList() { return listCommands(newCommands); }
CommandList deleteCommandList() { return listCommands(deleteCommands); }
CommandList statusCommandList() { return listCommands(statusCommands); }

}  // namespace tessary
