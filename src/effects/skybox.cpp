// The sky box. Main thread: commands between frames, drawing in the opaque pass.
#include "effects/skybox.h"

#include <algorithm>

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/instance_command.h"
#include "resources/image.h"
#include "resources/texture.h"

namespace tessary {

namespace {

// Corners of each face in units of the half size, in texture-coordinate order (0, 1),
// (1, 1), (1, 0), (0, 0); seen from inside the cube they run clockwise.
constexpr int8_t faceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},      // top
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // bottom
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},  // left
    {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}},      // right
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},      // back
    {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},  // front
};
constexpr float cornerTexCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

// The sky box's statements carry no instance number: its handlers get a1..a5.
constexpr InstanceCommand<cSkybox> skyboxCommands[] = {
    {"active", 1, [](cSkybox &s, const float *a) { s.active = truncateToInt(a[0]) != 0; }},
    {"size", 1, [](cSkybox &s, const float *a) { s.halfSize = truncateToInt(a[0]) / 2; }},
    {"rotation", 3, [](cSkybox &s, const float *a) { std::copy_n(a, 3, s.rotation); }},
    {"color", 3, [](cSkybox &s, const float *a) {
         std::copy_n(a, 3, s.color);
         s.color[3] = 1.0f;
     }},
};

// Loads the set and takes its faces; false when the top face is missing, which leaves the
// sky box without faces. Other missing faces are said, and stay empty.
bool loadFaces(cSkybox &sky, const char *baseName) {
    Engine &e = *sky.engine;
    sky.firstFaceTexture = static_cast<int16_t>(loadSkyboxFaces(e, baseName, sky.faceTextures));
    if (sky.firstFaceTexture == 0) {
        std::fill_n(sky.faceTextures, 6, int16_t{0});
        return false;
    }
    const std::string missing = missingFacesText("sky box", e.dataFolder, baseName, skyboxFaceSuffixes);
    if (!missing.empty()) reportFileProblem(e.dataFolder + baseName, missing);
    return true;
}

// The GL name of a face's texture, 0 when the face has none.
GLuint faceTexture(const Engine &e, int16_t index) {
    if (index <= 0 || index >= textureTableSize || !e.textures[index].loaded) return 0;
    return e.textures[index].glName;
}

}  // namespace

int createSkybox(Engine &engine) {
    auto &slot = engine.table.skybox.instance;
    if (slot) return 0;
    slot = std::make_unique<cSkybox>();
    slot->engine = &engine;
    slot->halfSize = truncateToInt(engine.farClip) / 2;
    return 1;
}

void drawSkybox(Engine &e) {
    const cSkybox *sky = e.table.skybox.instance.get();
    if (!sky || !sky->active) return;
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    // Faces with alpha show what lies behind the sky (the clear colour or the blur's picture),
    // set here so that both stereo eyes and every render see it alike, whatever the pass
    // before left on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(sky->color);
    // Only the camera's turn: without its translation and scale the cube stays on the eye.
    glPushMatrix();
        glLoadIdentity();
        glRotatef(e.cameraRotation.x, 1, 0, 0);
        glRotatef(e.cameraRotation.y, 0, 1, 0);
        glRotatef(e.cameraRotation.z, 0, 0, 1);
        glRotatef(sky->rotation[0], 1, 0, 0);
        glRotatef(sky->rotation[1], 0, 1, 0);
        glRotatef(sky->rotation[2], 0, 0, 1);
        const GLint s = sky->halfSize;
        for (int k = 0; k < 6; ++k) {
            const GLuint texture = faceTexture(e, sky->faceTextures[k]);
            if (texture == 0) continue;
            glBindTexture(GL_TEXTURE_2D, texture);
            glBegin(GL_QUADS);
            for (int c = 0; c < 4; ++c) {
                glTexCoord2fv(cornerTexCoords[c]);
                glVertex3i(faceCorners[k][c][0] * s, faceCorners[k][c][1] * s, faceCorners[k][c][2] * s);
            }
            glEnd();
            e.trianglesDrawn += 2;
        }
    glPopMatrix();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
}

bool handleSkyboxCommand(Engine &engine, const char *name, const float args[5], int32_t &result) {
    result = 0;
    cSkybox *sky = engine.table.skybox.instance.get();
    if (!sky) return true;
    if (const InstanceCommand<cSkybox> *command = matchCommand(skyboxCommands, name)) {
        command->run(*sky, args);
        return true;
    }
    return loadFaces(*sky, name);
}

CommandList skyboxCommandList() { return listCommands(skyboxCommands); }

namespace {

// A sky box name that is no command names its faces; without the top face it is refused.
std::string missingSkyboxFaces(const Engine &e, const char *name) {
    return missingFacesText("sky box", e.dataFolder, name, skyboxFaceSuffixes);
}

constexpr GenericCommand skyboxGenericCommands[] = {
    {kindNew, 13, "cSkybox", 0, [](Engine &e, const float *) { return createSkybox(e); }},
    {kindDelete, 12, "cSkybox", 0, [](Engine &e, const float *) { return deleteSingle(e.table.skybox); }},
    {kindStatus, 13, "cSkybox", 0, [](Engine &e, const float *) { return singleActiveFlag(e.table.skybox); }},
};

}  // namespace

constinit const ClassRow skyboxRow{
    .statement = "skybox",
    .kind = 7,
    .listRank = 11,
    .generic = skyboxGenericCommands,
    .commands = handleSkyboxCommand,
    .commandList = skyboxCommandList,
    .draws = {{{RenderPass::sky, drawSkybox}}},
    .teardown = [](Engine &e) { e.table.skybox.instance.reset(); },
    .unmatchedText = missingSkyboxFaces,
};

}  // namespace tessary
