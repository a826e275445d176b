// Scene command dispatch: the scene-wide commands and the generic load, delete, new and
// status commands. Main thread, inside the command ring's poll, between frames.
#include "core/dispatch.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/camera.h"
#include "core/class_row.h"
#include "core/command_match.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/fade.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "platform/platform.h"
#include "resources/font.h"
#include "resources/image.h"
#include "resources/programs.h"
#include "resources/screenshot.h"
#include "resources/texture.h"
#include "script/tree.h"

namespace tessary {

namespace {

// ---- Scene commands (kind 0): a[0..4] are the arguments a1..a5. ----

using SceneHandler = void (*)(Engine &, const float *a);

// One row of the scene table. The args count is only listed, not checked: run gets the whole
// argument array whatever args says, so the two must be kept in step by hand.
struct SceneCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    SceneHandler run;
};

void setDrawMode(Engine &e, const float *a) {
    e.defaultPrimitive = flag(a[0]) ? GL_TRIANGLES : GL_LINES;
    objectHooks().setPrimitive(e, e.defaultPrimitive);
}

// applyFog is given only the engine, so both ends must be stored before the call.
void setFogRange(Engine &e, const float *a) {
    e.fogStart = a[0];
    e.fogEnd = a[1];
    applyFog(e);
}

// Without a GL context nothing is resized, yet the command still counts as recognised.
void resizeWindow(Engine &e, const float *a) {
    if (e.glContext) resize(e, truncateToInt(a[0]), truncateToInt(a[1]), 0);
}

// The delay and the counters return to zero together, so nothing set or counted under the old
// target carries over to the new one.
void setWantedFps(Engine &e, const float *a) {
    e.wantFps = truncateToInt(a[0]);
    e.frameDelay = e.fps = e.frameCounter = 0;
}

// "shader", "vprog", "fprog": give object a1 the program a2.
void attachObjectProgram(Engine &e, const float *a, bool fragment) {
    // The script gives the object first and the program second; the hook takes the fragment flag
    // between them.
    objectHooks().attachProgram(e, truncateToInt(a[0]), fragment, truncateToInt(a[1]));
}

// "cubemap": the scene's cube map, from CUBEMAP_right ... CUBEMAP_front; missing faces are said.
void loadSceneCubeMap(Engine &e, const float *) {
    // Anything but 0 means the cube map was made. On 0 the missing faces are asked for, and when
    // that text is empty nothing is reported here.
    if (loadCubeMap(e, "CUBEMAP", true) != 0) return;
    const std::string missing = missingFacesText("cube map", e.dataFolder, "CUBEMAP", cubeMapFaceSuffixes);
    if (!missing.empty()) reportFileProblem(e.dataFolder + "CUBEMAP", missing);
}

// A keyword hides every later one that contains it: "key" placed before "keybd" would take that
// command and the four "key_" ones too. "fov" and "clip" go through setProjection like "camera",
// passing the engine's current values for what they don't change, so "clip" keeps the field of
// view.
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

// True means only that a keyword matched; a handler has no way to report failure, and the result
// stays the 0 that dispatch stored.
bool sceneCommand(Engine &e, const char *name, const float *a) {
    const SceneCommand *command = matchCommand(sceneCommands, name);
    if (!command) return false;
    command->run(e, a);
    return true;
}

// ---- Load (kind 50): the first of these files that opens decides what is made. ----

enum class LoadAction { mesh, texture, program };

// Here the keyword is appended to a name to form a file name, rather than searched for in it.
// There is no args member, so listCommands lists each row with 0 arguments.
struct LoadProbe {
    const char *keyword;  // the file extension
    LoadAction action;
};

// The order is the precedence between files of one name: with both NAME.gfx and NAME.png present,
// the mesh is loaded and the image is not looked at.
constexpr LoadProbe loadProbes[] = {
    {"gfx", LoadAction::mesh},      {"3ds", LoadAction::mesh},        {"obj", LoadAction::mesh},
    {"png", LoadAction::texture},   {"jpg", LoadAction::texture},     {"vp", LoadAction::program},
    {"fp", LoadAction::program},
};

// A mesh file makes an instance of the class that loads meshes.
int32_t loadMesh(Engine &e, const char *name, const std::string &path) {
    // The first class row with a mesh loader takes the file, whatever its extension; -1 when no
    // class has one.
    for (const ClassRow *row : classRows())
        if (row->loadMesh) return row->loadMesh(e, name, path);
    return -1;
}

// The first file of the probe order that exists decides what is made; one that is there but
// gives nothing is reported (a reader that knows why has said so already).
bool loadCommand(Engine &e, const char *name, int32_t &result) {
    for (const LoadProbe &probe : loadProbes) {
        const std::string path = dataFilePath(e, name, probe.keyword);
        // An entry of any kind ends the search, even a directory called NAME.gfx. The reader then
        // refuses it and can say why, where skipping it would quietly load another file of that
        // name.
        if (!dataFileExists(path)) continue;
        switch (probe.action) {
        case LoadAction::mesh:
            result = loadMesh(e, name, path);
            break;
        case LoadAction::texture:
            // The texture and program loaders get the bare name, not the path found here, which
            // serves only for the report. Their failure values differ: 0 for a texture, -1 for a
            // program.
            result = loadTexture(e, name, GL_REPEAT);
            if (result == 0) reportFileFailure(path, "not a PNG or JPEG image the engine can read");
            break;
        case LoadAction::program:
            result = loadProgram(e, name);
            if (result == -1) reportFileFailure(path, "no ARB program the driver runs");
            break;
        }
        // True even when the load failed, since the file was found; the failure shows in result.
        // There is no falling through to the next extension.
        return true;
    }
    return false;
}

// ---- New, delete and status (kinds 52, 51, 53): the classes' names and the engine's own. ----

// a[0] is the index where one is needed.
template <Vec3 Engine::*field, float Vec3::*axis>
int32_t cameraCoordinate(Engine &e, const float *) {
    // Both member pointers are template arguments, so each use in the table below is a plain
    // function of the type run needs, with nothing to capture.
    return truncateToInt(e.*field.*axis);
}

// The second value is the rank, which places a row among those of the classes. It matters because
// matching is by substring: "all" also occurs in "ball", so a delete keyword that contains it
// needs a rank below 16 to be reached.
constexpr GenericCommand engineGenericCommands[] = {
    {kindDelete, 16, "all", 0, [](Engine &e, const float *) { return destroyAll(e) ? 1 : 0; }},
    {kindStatus, 21, "cCamPX", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::x>},
    {kindStatus, 22, "cCamPY", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::y>},
    {kindStatus, 23, "cCamPZ", 0, cameraCoordinate<&Engine::cameraTranslation, &Vec3::z>},
    {kindStatus, 24, "cCamRX", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::x>},
    {kindStatus, 25, "cCamRY", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::y>},
    {kindStatus, 26, "cCamRZ", 0, cameraCoordinate<&Engine::cameraRotation, &Vec3::z>},
    {kindStatus, 27, "keystate", 1, [](Engine &e, const float *a) { return truncateToInt(a[0]) == e.inputState ? 1 : 0; }},
    {kindStatus, 28, "selection", 0, [](Engine &e, const float *) { return pickCenterObject(e); }},
};

// The names of one statement in matching order, gathered from the engine and every class.
std::vector<GenericCommand> gatherGenericCommands(uint8_t statement) {
    std::vector<GenericCommand> table;
    const auto take = [&](std::span<const GenericCommand> commands) {
        for (const GenericCommand &command : commands)
            if (command.statement == statement) table.push_back(command);
    };
    take(engineGenericCommands);
    for (const ClassRow *row : classRows()) take(row->generic);
    // Ranks order the rows across all sources. Rows of equal rank stay as gathered: the engine's
    // own first, then the classes' in classRows() order.
    std::ranges::stable_sort(table, {}, &GenericCommand::rank);
    return table;
}

}  // namespace

// All three tables are built at the first call, whichever statement it asks for, and don't change
// afterwards, so the spans stay valid. A class row added after that call would not appear. Another
// statement gets an empty span, in which nothing matches.
std::span<const GenericCommand> genericCommands(uint8_t statement) {
    static const std::vector<GenericCommand> news = gatherGenericCommands(kindNew);
    static const std::vector<GenericCommand> deletes = gatherGenericCommands(kindDelete);
    static const std::vector<GenericCommand> statuses = gatherGenericCommands(kindStatus);
    switch (statement) {
    case kindNew:
        return news;
    case kindDelete:
        return deletes;
    case kindStatus:
        return statuses;
    default:
        return {};
    }
}

namespace {

// result is written only on a match, so a name without a keyword leaves it as the caller set it.
bool genericCommand(uint8_t statement, Engine &e, const char *name, const float *a, int32_t &result) {
    const GenericCommand *command = matchCommand(genericCommands(statement), name);
    if (!command) return false;
    result = command->run(e, a);
    return true;
}

}  // namespace

// Uses the same matcher as the dispatch, so both agree on odd names: "nonstop" is a stop, while
// "startstop" is not, because "start" comes first in the table. The string_view compares the
// letters; comparing the two pointers would compare addresses.
bool isStopCommand(uint8_t kind, const char *name) {
    const SceneCommand *command = kind == kindScene ? matchCommand(sceneCommands, name) : nullptr;
    return command && std::string_view(command->keyword) == "stop";
}

// Goes from the most specific text to the most general. A load name is a file name, so it gets the
// list of files tried instead of a spelling hint. A class may supply its own text, and an empty
// one from it falls back to the common wording.
std::string unrecognizedText(const Engine &e, uint8_t kind, const char *name) {
    if (kind == kindLoad) return missingLoadText(name, e.dataFolder);
    const SceneStatement *statement = statementOfCommand(kind);
    if (!statement) return std::string("unrecognized command '") + name + "'";
    const ClassRow *row = classRowOfKind(kind);
    if (row && row->unmatchedText) {
        const std::string text = row->unmatchedText(e, name);
        if (!text.empty()) return text;
    }
    return unmatchedCommandText(statement->word, name);
}

std::string missingLoadText(const std::string &name, const std::string &dataFolder) {
    std::string tried;
    // Only the first entry carries the name: "logo" gives "logo.gfx, .3ds, .obj" and so on, in
    // probe order.
    for (const LoadProbe &probe : loadProbes) tried += (tried.empty() ? name : ", ") + "." + probe.keyword;
    return "no file \"" + name + "\" (looked for " + tried + " in " + dataFolder + ")";
}

// Tells whether some entry is there for a load to find, not whether it can be read. It walks the
// same probes as loadCommand but needs no engine.
bool loadFileExists(const std::string &name, const std::string &dataFolder) {
    for (const LoadProbe &probe : loadProbes)
        if (dataFileExists(platform::resolvePath(dataFolder, name + "." + probe.keyword))) return true;
    return false;
}

// Two answers come back: the return value says whether the command was recognised, result what it
// produced. A program file that fails to load gives true with -1. Zeroing result first covers the
// paths that don't set it, such as the scene commands.
bool dispatch(Engine &e, uint8_t kind, const char *name, const float args[5], int32_t &result) {
    result = 0;
    switch (kind) {
    case kindScene:
        return sceneCommand(e, name, args);
    case kindLoad:
        return loadCommand(e, name, result);
    case kindDelete:
    case kindNew:
    case kindStatus:
        return genericCommand(kind, e, name, args, result);
    default:
        // Class kinds have no case of their own; the row lookup finds them, so a new class needs
        // no change here. Its commands function gets result as well and decides itself whether the
        // name is known.
        if (const ClassRow *row = classRowOfKind(kind)) return row->commands(e, name, args, result);
        return true;  // kinds 17..49 and above 53: recognised, no effect
    }
}

// The lists come from the very tables the dispatch matches against, in the same order, so a row
// added there is listed without further work.
CommandList sceneCommandList() { return listCommands(sceneCommands); }
CommandList loadCommandList() { return listCommands(loadProbes); }
CommandList newCommandList() { return listCommands(genericCommands(kindNew)); }
CommandList deleteCommandList() { return listCommands(genericCommands(kindDelete)); }
CommandList statusCommandList() { return listCommands(genericCommands(kindStatus)); }

}  // namespace tessary
