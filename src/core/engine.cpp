// Engine start-up, shutdown and clean-up. Main thread.
#include "core/engine.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/class_row.h"
#include "core/clock.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "core/gl_extensions.h"
#include "core/random.h"
#include "platform/platform.h"
#include "core/scene_watch.h"
#include "resources/frame_recording.h"
#include "resources/texture.h"
// Camera and view changes mark every object changed.
#include "scene/object.h"
#include "script/runner.h"

namespace tessary {

// Set by startup() before the first step that can fail, and cleared by shutdown() last. It can
// therefore be non-null while the window and context are still missing.
Engine *engine = nullptr;

// Most fields have no initialiser of their own, so resetEngine must give them their values before
// anything reads the Engine.
Engine::Engine() { resetEngine(*this); }

// The baker finishes while the objects whose face sets it holds still exist.
Engine::~Engine() { baker.reset(); }

// Sets window and glContext to null without releasing them, so it belongs before the window is
// made. The object table, textures, recording and watch are not touched here.
void resetEngine(Engine &e) {
    e.cameraTranslation = e.cameraRotation = Vec3{};
    e.cameraScale = Vec3{1, 1, 1};
    e.spinPitch = 0;
    e.spinYaw = 90;
    e.spinRadius = 0;
    e.randomState = startupRandomSeed(clock::fixedStep(), std::time(nullptr));

    e.inputState = 0;
    e.mousePrevY = e.mousePrevX = e.mouseY = e.mouseX = 0;
    e.windowWidth = 800;
    e.windowHeight = 600;
    e.windowY = 140;
    e.windowX = 360;
    e.frameDelay = e.fps = e.frameCounter = e.trianglesDrawn = 0;
    e.moveSpeed = 10.0f;
    e.turnSpeed = 1.0f;
    e.stereoEyeAngle = 0.3f;
    e.stereoEyeOffset = 0.5f;
    e.fogOn = false;
    e.flareModeDenied = false;
    e.alphaRef = 0;
    e.collide = 0;
    e.focus = -1;
    e.keys = KeyTable{};
    e.vertical = true;
    e.window = nullptr;
    e.glContext = nullptr;
    e.baker.reset();
    e.fov = 60.0f;
    // Placeholders until startup() calls applyPathRule with the real folders.
    e.dataFolder = "/";
    e.programFolder = "/";
    e.specularProgram = e.dot3Program = e.embossProgram = -1;
    e.now = static_cast<int32_t>(clock::now());
    e.lastSecondTick = e.lastFrameTick = 0;
    e.defaultPrimitive = GL_TRIANGLES;
    std::memset(e.frustum, 0, sizeof e.frustum);
    e.fogStart = e.fogEnd = 1.0f;
    const float black[4] = {0, 0, 0, 1};
    std::memcpy(e.clearColor, black, sizeof black);
    e.farClip = 8000.0f;
    e.nearClip = 1.0f;
    std::memset(e.viewport, 0, sizeof e.viewport);
    // Holds until drawScene reads the real view matrix back from GL.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(e.modelview, identity, sizeof identity);
    e.fontTexture = 0;
    e.glyphs.clear();
    e.kerning.clear();
    e.cubeMapTexture = 0;
    e.fade = FadeState{};
    e.options = RunOptions{};
    e.framesRendered = 0;
    e.presentedFrameBuffer = GL_BACK;
    e.stencilBuffer = false;
    e.depthClamp = false;
    e.framebufferObjects = false;

    // Start-up step 3: the settings in force when the frame loop begins.
    e.running = false;
    e.wantFps = 100;
    e.textureFilter = 6;
    e.anisotropic = true;
    e.anisotropyLevel = 2;
    e.trilinear = true;
    e.swapInterval = 1;
    e.multisample = true;
    e.samples = 2;
    e.envMapping = e.vertexPrograms = e.fragmentPrograms = e.embossBump = e.dot3Specular = true;
    e.lightMaps = e.flareModeAllowed = true;
    e.keyboardEnabled = true;
    e.showStats = false;
    e.stereo = false;
    e.geometryMode = 0;
    e.textureSizeCap = 0;
}

void applyPathRule(Engine &e, const std::string &programFolder, const std::string &dataOverride) {
    e.programFolder = programFolder;
    e.dataFolder = dataFolderFor(programFolder, dataOverride);
}

// An override only gains a missing slash: "scenes" and "scenes/" both give "scenes/". Without one,
// programFolder must already end in '/', because "Data" is appended directly. When no such folder
// is found, the path is still returned, so the result does not prove that the folder exists.
std::string dataFolderFor(const std::string &programFolder, const std::string &dataOverride) {
    if (!dataOverride.empty()) return dataOverride.back() == '/' ? dataOverride : dataOverride + "/";
    const std::string found = platform::findInFolder(programFolder, "Data");
    return (found.empty() ? programFolder + "Data" : found) + "/";
}

void markAllObjectsChanged(Engine &e) {
    auto &objects = e.table.objects;
    // A slot below count may hold no object, hence the null test.
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) object->update = true;
}

std::string dataFilePath(const Engine &e, const std::string &name, const char *extension) {
    return platform::resolvePath(e.dataFolder, name + "." + extension);
}

// A failure after the Engine is constructed leaves the global set. A second call then returns
// false until shutdown() has run.
bool startup(const RunOptions &options) {
    if (engine) return false;
    // The virtual clock starts with the program, before the engine reads it.
    if (options.stepMs > 0) clock::useFixedStep(options.stepMs);
    engine = new Engine();
    Engine &e = *engine;
    e.options = options;
    applyPathRule(e, platform::programFolder(), options.dataFolder);

    if (!platform::init(options.batch)) return false;
    const WindowRect rect{140, 360, 800, 1200};
    if (!createWindowAndContext(e, &rect)) return false;

    // A recording that cannot be opened is not fatal: the message goes to standard error and the
    // run goes on without it.
    if (!options.recordFolder.empty()) {
        std::string message;
        e.recording = openRecording(options.recordFolder, message);
        if (!e.recording) std::fprintf(stderr, "tessary: %s\n", message.c_str());
    }
    e.running = false;
    if (options.watch) startWatchedScene(e);
    else startScript(e);
    // runLoop turns only while this is set, so it is raised after the window, the context and the
    // script start.
    e.running = true;
    return true;
}

void shutdown() {
    if (!engine) return;
    Engine &e = *engine;
    e.running = false;
    stopRecording(e);
    // After a failed start there may be no usable context. The result guards the direct program
    // and texture deletions below.
    const bool hasContext = platform::makeCurrent(e.window, e.glContext);
    // The script ends with the engine, also when it waits in the lock step.
    if (ScriptRunner *runner = e.table.runner.instance.get()) stopScript(*runner);
    // Runs while the context is still current, since it frees textures; releaseContext has to come
    // after every GL deletion.
    destroyAll(e);
    if (hasContext && ext.glDeleteProgramsARB) {
        for (int32_t *program : {&e.specularProgram, &e.dot3Program, &e.embossProgram}) {
            // -1 marks a program that was never made, so it must not reach GL as an unsigned name.
            if (*program == -1) continue;
            const GLuint name = static_cast<GLuint>(*program);
            ext.glDeleteProgramsARB(1, &name);
        }
    }
    if (hasContext) freeAllTextures(e);
    e.glyphs.clear();
    e.kerning.clear();
    releaseContext(e);
    platform::shutdown();
    // The global still points at the Engine while its destructor finishes any remaining baker, and
    // becomes null only afterwards.
    delete engine;
    engine = nullptr;
}

// Empties the scene but keeps the window, context and settings. The runner is discarded before the
// instances its commands work on.
bool destroyAll(Engine &e) {
    if (ScriptRunner *runner = e.table.runner.instance.get()) discardRunner(*runner);
    e.table.runner.instance.reset();
    tearDownClasses(e);
    e.glyphs.clear();
    e.kerning.clear();
    if (e.fontTexture != 0) freeTexture(e, e.fontTexture);
    if (e.cubeMapTexture != 0) freeTexture(e, e.cubeMapTexture);
    // Index 0 means no texture, so zeroing both keeps a repeated call from freeing the same entry
    // twice.
    e.fontTexture = e.cubeMapTexture = 0;
    return true;
}

}  // namespace tessary
