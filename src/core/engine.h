// The Engine: the one central record of the program, its start-up, shutdown and clean-up.
// Main thread. Owns the window and GL context, the object table with every scene instance,
// the texture table and the font tables.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/object_table.h"
#include "core/types.h"
#include "resources/font_records.h"
#include "resources/texture_entry.h"

namespace platform {
struct Window;
struct GLContext;
}  // namespace platform

namespace tessary {

struct cRadio;
struct FrameRecording;
struct SceneWatch;

// Virtual-key codes of the camera keys, in table order. Only the first four can be rebound.
struct KeyTable {
    int32_t keyUp = 40;             // "key_up": walk back (starts on the down arrow)
    int32_t keyDown = 38;           // "key_dn": walk forward (starts on the up arrow)
    int32_t keyLeft = 37;           // "key_lf": turn left
    int32_t keyRight = 39;          // "key_rt": turn right
    int32_t keyShot = 71;           // G: screenshot
    int32_t keyQuit = 27;           // escape: close the window
    int32_t keyEyeAngleDown = 49;   // 1: stereoEyeAngle -= 0.01
    int32_t keyEyeAngleUp = 50;     // 2: stereoEyeAngle += 0.01
    int32_t keyEyeOffsetDown = 51;  // 3: stereoEyeOffset -= 0.05
    int32_t keyEyeOffsetUp = 52;    // 4: stereoEyeOffset += 0.05
    int32_t keySelect = 67;         // C: select / release an object
    int32_t keyDrawMode = 68;       // D: triangles / lines
    int32_t keyGeometry = 73;       // I: cycle geometryMode
    int32_t keyStats = 70;          // F: toggle showStats
    int32_t keyStereo = 83;         // S: toggle stereo
};

// The running screen fade of the "fade" command.
struct FadeState {
    float color[4] = {1, 1, 1, 1};  // red, green, blue, alpha
    int32_t nextStepTick = 0;       // engine tick after which alpha takes its next step
    float step = 0;                 // alpha change per step
    bool active = false;
};

// What our command line adds; with no arguments every field keeps its default.
struct RunOptions {
    std::string dataFolder;  // empty: the program folder's "Data/"
    bool batch = false;      // message boxes to standard error, never waiting
    int32_t frameLimit = 0;  // clear `running` after this many rendered frames; 0 never
    double stepMs = 0;       // > 0: the virtual clock advancing this much per frame, in lock step
    std::string recordFolder;  // non-empty: every rendered frame as a numbered PNG in this folder
    bool check = false;      // only parse the script and report its errors: no window, no run
    bool watch = false;      // reload the scene when script.txt or a file it read is saved
};

// Destroys the baker in its own module, where its class is known. It takes over a baker
// made by std::make_unique as well.
struct BakerDeleter {
    BakerDeleter() = default;
    BakerDeleter(std::default_delete<cRadio>) {}
    void operator()(cRadio *baker) const;
};

struct Engine {
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Input and window geometry.
    int32_t inputState;               // last key code; -1/-2 left/right button held; 0 released
    int16_t mousePrevY, mousePrevX;   // mouse at the previous mouse-look step
    int16_t mouseY, mouseX;           // latest mouse position while a button is held
    int16_t windowHeight, windowWidth;  // client area in pixels (also the viewport)
    int16_t windowY, windowX;         // window position on the screen

    // Frame clock and statistics.
    int32_t wantFps;         // wanted frame rate; 100 or more switches pacing off
    int32_t frameDelay;      // milliseconds between two rendered frames
    int32_t fps;             // frames in the last measured second, minus one
    int32_t frameCounter;    // frames since the last second boundary
    int32_t trianglesDrawn;  // triangles submitted in the current frame

    // Render settings.
    int32_t textureSizeCap;   // largest texture edge on load; 0 or less: no cap
    int32_t maxTextureSize = 16384;  // the GL's largest texture edge: larger image files are refused
    float moveSpeed;          // camera move step per key press or mouse unit
    float turnSpeed;          // rotation step in degrees per key press or mouse unit
    int32_t textureFilter;    // texture filter mode 0..6
    float stereoEyeAngle;     // yaw in degrees between the two stereo views
    float stereoEyeOffset;    // sideways offset of each stereo view
    bool stereo;              // side-by-side stereo rendering
    bool anisotropic;         // anisotropic texture filtering in use
    int32_t anisotropyLevel;  // maximum anisotropy for filter modes 4 and 6
    bool trilinear;           // forces filter mode 5 or 6 on every upload
    uint8_t swapInterval;     // swap interval set at context creation
    bool multisample;         // multisampling wanted; cleared when unsupported
    int32_t samples;          // samples per pixel asked of the pixel format
    bool envMapping;          // environment mapping allowed
    bool fogOn;               // fog currently enabled
    bool vertexPrograms;      // ARB vertex programs available
    bool fragmentPrograms;    // ARB fragment programs available
    bool embossBump;          // emboss bump mapping allowed
    bool dot3Specular;        // dot3 bump/specular path available
    bool flareModeAllowed, flareModeDenied;  // read by the lens flares
    float alphaRef;           // alpha-test reference of the transparent pass; 0: no test
    bool keyboardEnabled;     // keyboard and mouse look move the camera
    bool showStats;           // statistics text overlay
    int32_t geometryMode;     // debug geometry overlay 0..4
    bool lightMaps;           // light maps drawn
    int32_t collide;          // camera collision test on moves, 0 or 1
    int32_t focus;            // mouse look moves: -1 camera, -2 orbit, 0..198 an object
    KeyTable keys;            // camera keys
    bool vertical;            // forward/back keys also move along the view pitch
    platform::Window *window;  // main window
    std::unique_ptr<cRadio, BakerDeleter> baker;  // the one light-map baker, or null
    ObjectTable table;        // scene instances by slot
    std::array<TextureEntry, textureTableSize> textures;  // textures by index
    std::set<std::string> refusedImages;  // image files already reported as refused, by path

    // Camera and projection.
    float fov;                 // vertical field of view in degrees
    Vec3 cameraScale;          // applied first in the view transform
    Vec3 cameraTranslation;    // applied last: negated eye x and y, eye z as the script gave it
    Vec3 cameraRotation;       // degrees about x, y, z, applied in that order
    float spinPitch, spinYaw, spinRadius;  // orbit state
    std::string dataFolder;    // folder of all data files, ending in '/'
    std::string programFolder;  // folder of the program file, ending in '/'
    int32_t specularProgram, dot3Program, embossProgram;  // built-in vertex programs, -1 absent
    int32_t now;               // millisecond tick read at the start of each loop pass
    int32_t lastSecondTick;    // tick of the last frame-rate measurement
    int32_t lastFrameTick;     // tick of the last rendered frame (paced)
    int32_t defaultPrimitive;  // primitive of newly loaded objects: 4 triangles, 1 lines
    float frustum[6][4];       // view-frustum planes of the current frame
    float fogStart, fogEnd;    // linear fog range; equal values mean no fog
    float clearColor[4];       // red, green, blue (also the fog colour), alpha
    float farClip, nearClip;   // projection clip distances; near never below 1
    int32_t viewport[4];       // viewport read back after each projection change
    bool running;              // the frame loop runs while set
    float modelview[16];       // view matrix read back each frame after the camera transform
    platform::GLContext *glContext;  // GL rendering context
    int32_t fontTexture;       // texture index of the bitmap font, 0 none
    std::vector<Glyph> glyphs;          // glyph table of the bitmap font
    std::vector<KerningPair> kerning;   // kerning table of the bitmap font
    int32_t cubeMapTexture;    // texture index of the "CUBEMAP" cube map, 0 none
    FadeState fade;            // screen fade

    // Our additions for the Linux port.
    RunOptions options;        // command line
    int32_t framesRendered;    // frames finished since start-up, for options.frameLimit
    uint32_t presentedFrameBuffer;  // GL buffer that holds the last presented frame
    bool stencilBuffer;        // the context has an 8-bit stencil buffer: shadows and CSG draw
    bool depthClamp;           // GL_DEPTH_CLAMP exists: shadow volumes reach past the far plane
    bool framebufferObjects;   // off-screen passes may draw into framebuffer objects
    uint32_t randomState;      // the main thread's random generator (core/random.h)
    std::unique_ptr<FrameRecording> recording;  // --record: the frames on their way to files, or null
    std::unique_ptr<SceneWatch> watch;  // --watch: the data folder's watch and the refused script's errors, or null
};

// The process-wide engine, null before start-up and after shutdown.
extern Engine *engine;

// Constructs the Engine and opens the window; false when one exists or no window or GL
// context can be made (silently: the frame loop then never runs).
bool startup(const RunOptions &options);
// Tears everything down in order; safe when no Engine exists.
void shutdown();
// Destroys every scene instance, the baker and the script runner. Returns true.
bool destroyAll(Engine &engine);

// Sets every start-up value of the engine's tables (start-up steps 2 and 3).
void resetEngine(Engine &engine);
// Program and data folders from the program folder; dataOverride replaces the data folder.
void applyPathRule(Engine &engine, const std::string &programFolder, const std::string &dataOverride);
// The data folder, ending in '/': dataOverride, or the program folder's "Data/" found
// without regard to letter case.
std::string dataFolderFor(const std::string &programFolder, const std::string &dataOverride);
// Sets the update mark of every object, as camera, view and light changes do.
void markAllObjectsChanged(Engine &engine);
// Path of a data file: "%s%s.%s" from the data folder, a name and an extension, found
// without regard to letter case.
std::string dataFilePath(const Engine &engine, const std::string &name, const char *extension);

}  // namespace tessary
