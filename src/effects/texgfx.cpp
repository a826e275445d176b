// Texture graphics: texture animation, texture scrolling, and the planar and cube-map renders
// to texture. Main thread, GL context current.
#include "effects/texgfx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "core/clock.h"
#include "core/command_match.h"
#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "core/gl_extensions.h"
#include "effects/effect_timer.h"
#include "effects/instance_command.h"
#include "resources/image.h"
#include "resources/texture.h"
#include "scene/object.h"

namespace tessary {

namespace {

// The object, group and face set an instance works on.
struct Surface {
    cObject *object = nullptr;
    MeshGroup *group = nullptr;
    FaceSet *set = nullptr;
};

// False when the object, the group or the face set does not exist: the instance then does
// nothing at all.
bool findSurface(Engine &e, const cTexgfx &t, Surface &s) {
    s.object = e.table.objects.at(t.object);
    if (!s.object || t.group < 0 || t.group >= static_cast<int32_t>(s.object->groups.size())) return false;
    s.group = &s.object->groups[t.group];
    if (t.faceSet < 0 || t.faceSet >= static_cast<int32_t>(s.group->faceSets.size())) return false;
    s.set = &s.group->faceSets[t.faceSet];
    return true;
}

// Animation and scrolling wait until the tick has passed their deadline, renders until it
// has reached it.
bool passed(int32_t now, int32_t deadline) {
    return clock::elapsed(static_cast<uint32_t>(deadline), static_cast<uint32_t>(now)) > 0;
}
bool reached(int32_t now, int32_t deadline) {
    return clock::reached(static_cast<uint32_t>(now), static_cast<uint32_t>(deadline));
}

// ---- Texture animation and scrolling. ----

// Index 0 (no texture) or a loaded entry; a freed entry is passed over.
bool usableTexture(const Engine &e, int16_t texture) {
    return texture == 0 || (texture > 0 && texture < textureTableSize && e.textures[texture].loaded);
}

// The next list entry into the face set's texture of the mode. Mode 3 fills the inverse
// height map and copies it into the height map; modes other than 1..4 the base texture.
void changeTexture(const Engine &e, cTexgfx &t, FaceSet &set) {
    if (t.textureCount == 0) return;
    const int16_t texture = t.textures[t.currentTexture];
    if (usableTexture(e, texture)) {
        if (t.mode == 3) {
            set.bumpInverse = texture;
            set.bumpTexture = set.bumpInverse;
        } else {
            set.*textureRoleField(t.mode) = texture;
        }
    }
    t.currentTexture = static_cast<int16_t>((t.currentTexture + 1) % t.textureCount);
}

// Moves every texture coordinate of the group and hands them to its GL buffer.
void shiftTexCoords(const cTexgfx &t, MeshGroup &group) {
    const size_t count = std::min(static_cast<size_t>(std::max(group.texCoordCount, 0)), group.texCoords.size());
    for (size_t i = 0; i < count; ++i) {
        group.texCoords[i].s += t.shiftU;
        group.texCoords[i].t += t.shiftV;
    }
    refreshTexCoordBuffer(group);
}

void updateInstance(Engine &e, cTexgfx &t) {
    Surface s;
    if (!t.active || !findSurface(e, t, s) || !s.object->active) return;
    if (t.animating && passed(e.now, t.nextChange)) {
        changeTexture(e, t, *s.set);
        t.nextChange = tickAfter(e.now, t.changePeriod);
    }
    if (t.shifting && passed(e.now, t.nextShift)) {
        shiftTexCoords(t, *s.group);
        t.nextShift = tickAfter(e.now, t.shiftPeriod);
    }
}

// ---- Renders to texture. ----

// What a render changes and gives back.
struct SavedView {
    Vec3 cameraTranslation, cameraRotation;
    float fov;
    int16_t windowWidth, windowHeight;
};

SavedView saveView(const Engine &e) {
    return {e.cameraTranslation, e.cameraRotation, e.fov, e.windowWidth, e.windowHeight};
}

// The texture a planar render writes: entry mode - 1000 from 1001 on, otherwise the face
// set's texture of the mode's role.
int planarTarget(const cTexgfx &t, const FaceSet &set) {
    return t.mode >= 1001 ? t.mode - 1000 : set.*textureRoleField(t.mode);
}

// Binds a texture to target, answering whether the bind took: a texture made for another
// target (a cube map bound as 2D) is refused, and nothing may then be copied.
bool bindTexture(GLenum target, GLenum binding, GLuint name) {
    glBindTexture(target, name);
    GLint bound = 0;
    glGetIntegerv(binding, &bound);
    if (bound == static_cast<GLint>(name)) return true;
    glGetError();  // the refused bind's error is ours, not a later reader's
    return false;
}

// Makes texture `index` a target the window can fill: a loaded texture of the right kind,
// rebuilt as an empty render target as large as the window allows when it is larger than
// the window. False when there is no such texture or it still does not fit.
bool fitTarget(Engine &e, int index, bool cube) {
    if (index <= 0 || index >= textureTableSize || !e.textures[index].loaded) return false;
    const TextureEntry &target = e.textures[index];
    if (target.width > e.windowWidth || target.height > e.windowHeight) {
        // A rebuilt target is at least 64 on a side: a window smaller than that gets none.
        const int side = std::min(e.windowWidth, e.windowHeight);
        if (floorTextureSize(side) > side || !createRenderTarget(e, index, cube)) return false;
    }
    return cube ? bindTexture(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_BINDING_CUBE_MAP_ARB, target.glName)
                : bindTexture(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, target.glName);
}

// The render's own window size: the projection and viewport follow it.
void setWindowSize(Engine &e, int width, int height) {
    e.windowWidth = static_cast<int16_t>(width);
    e.windowHeight = static_cast<int16_t>(height);
    if (e.window) resize(e, width, height, 0);
}

// Multisampling off and every GL attribute saved for the render; the next render is due
// one period from now.
void beginRender(Engine &e, cTexgfx &t) {
    if (e.multisample) glDisable(GL_MULTISAMPLE_ARB);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    t.nextRender = tickAfter(e.now, t.renderPeriod);
}

// Gives back the attributes, camera and window size, the window's projection and viewport
// and multisampling. fov: the render changed the field of view.
void endRender(Engine &e, const SavedView &saved, bool fov) {
    glPopAttrib();
    e.cameraTranslation = saved.cameraTranslation;
    e.cameraRotation = saved.cameraRotation;
    e.windowWidth = saved.windowWidth;
    e.windowHeight = saved.windowHeight;
    if (e.window) resize(e, saved.windowWidth, saved.windowHeight, 0);
    if (fov) setProjection(e, e.nearClip, e.farClip, saved.fov);
    else markAllObjectsChanged(e);
    glViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    if (e.multisample) glEnable(GL_MULTISAMPLE_ARB);
}

// The opaque and transparent passes seen from the engine's camera into a width x height
// viewport, with the flares kept from their lens pattern and depth read-back.
void drawView(Engine &e, int width, int height) {
    markAllObjectsChanged(e);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    loadViewTransform(e, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, e.modelview);
    glViewport(0, 0, width, height);
    e.flareModeDenied = true;
    drawOpaquePass(e);
    drawTransparentPass(e);
    e.flareModeDenied = false;
}

// The planar render's picture in its target, drawn there through the framebuffer or copied
// from the back buffer. A texture with mipmaps has them made again from the new picture.
void keepPlanarPicture(const TextureEntry &target, bool offscreen) {
    glBindTexture(GL_TEXTURE_2D, target.glName);
    GLint minFilter = GL_LINEAR;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    const bool mipmapped = minFilter != GL_LINEAR && minFilter != GL_NEAREST;
    if (offscreen) {
        if (mipmapped) ext.glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    if (mipmapped) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target.width, target.height);
    if (mipmapped) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_FALSE);
}

// A mirror or screen: the scene from the instance's camera into a 2D texture.
void renderPlanar(Engine &e, cTexgfx &t, const Surface &s) {
    const int index = planarTarget(t, *s.set);
    if (!fitTarget(e, index, false)) return;
    const TextureEntry &target = e.textures[index];
    const SavedView saved = saveView(e);
    beginRender(e, t);
    e.cameraTranslation = t.cameraPosition;
    e.cameraRotation = t.cameraAngles;
    setWindowSize(e, target.width, target.height);
    const bool ownFov = t.fieldOfView != -1;
    if (ownFov) setProjection(e, e.nearClip, e.farClip, static_cast<float>(t.fieldOfView));
    const bool offscreen = prepareOffscreen(e, t.offscreen, target.width, target.height);
    if (offscreen) beginOffscreen(t.offscreen, GL_TEXTURE_2D, target.glName);
    drawView(e, target.width, target.height);
    if (offscreen) endOffscreen();
    keepPlanarPicture(target, offscreen);
    endRender(e, saved, ownFov);
}

// The eye of the cube-map render: the object's origin, or the main eye scaled per axis.
Vec3 cubeEye(const cTexgfx &t, const cObject &object, const Vec3 &mainTranslation) {
    const Vec3 &m = t.cameraPosition;
    if (m.x == 0 && m.y == 0 && m.z == 0) return {-object.position.x, -object.position.y, -object.position.z};
    return {mainTranslation.x * m.x, mainTranslation.y * m.y, mainTranslation.z * m.z};
}

// Without a cube map of its own (NAME_CUBEMAP_right ... _front) or the scene's ("scene
// cubemap") the render has nothing to draw into: says once which faces are missing.
void tellMissingCubeMap(const Engine &e, cTexgfx &t, const cObject &object) {
    if (t.missingCubeMapTold) return;
    t.missingCubeMapTold = true;
    const std::string name = object.name + "_CUBEMAP";
    std::string why = missingFacesText("cube map", e.dataFolder, name, cubeMapFaceSuffixes);
    if (why.empty()) why = "no cube map could be made of it";
    reportFileProblem(e.dataFolder + name, why + "; a texgfx target 999 renders into it, or into the scene's cube map");
}

// A dynamic reflection: the scene without the object, from its origin, into the six faces
// of its cube map (or the engine's).
void renderCube(Engine &e, cTexgfx &t, const Surface &s) {
    cObject &object = *s.object;
    const int index = object.cubeMap != 0 ? object.cubeMap : e.cubeMapTexture;
    if (index == 0) return tellMissingCubeMap(e, t, object);
    if (!e.envMapping || !fitTarget(e, index, true)) return;
    const TextureEntry &target = e.textures[index];
    const int side = target.width;
    const int savedFilter = e.textureFilter;
    const bool savedAnisotropic = e.anisotropic, savedTrilinear = e.trilinear;
    setTextureFilter(e, 1);
    const SavedView saved = saveView(e);
    beginRender(e, t);
    setWindowSize(e, side, side);
    setProjection(e, e.nearClip, e.farClip, 90);
    const bool offscreen = prepareOffscreen(e, t.offscreen, side, side);
    for (int face = 0; face < 6; ++face) {
        const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face;
        e.cameraTranslation = cubeEye(t, object, saved.cameraTranslation);
        e.cameraRotation = cubeFaceAngles[face];
        object.active = false;
        if (offscreen) beginOffscreen(t.offscreen, faceTarget, target.glName);
        drawView(e, side, side);
        object.active = true;
        if (offscreen) {
            endOffscreen();
            continue;
        }
        glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, target.glName);
        glCopyTexSubImage2D(faceTarget, 0, 0, 0, 0, 0, side, side);
    }
    e.textureFilter = savedFilter;
    e.anisotropic = savedAnisotropic;
    e.trilinear = savedTrilinear;
    endRender(e, saved, true);
}

// The surface of an instance that renders now: rendering on, its object active and seen
// with its group, its period passed. No surface (a null object) when it does not render.
Surface dueSurface(Engine &e, const cTexgfx &t) {
    Surface s;
    if (!t.rendering || !t.active || !findSurface(e, t, s)) return {};
    if (!s.object->active || s.object->visible == 0 || s.group->visible == 0 || !reached(e.now, t.nextRender)) return {};
    return s;
}

void renderInstance(Engine &e, cTexgfx &t, const Surface &s) {
    if (t.mode == cubeMapMode) renderCube(e, t, s);
    else renderPlanar(e, t, s);
}

// ---- Commands: a[0..3] are a1..a4. ----

// A period of 0 acts on every pass; a negative one (also a 16-bit wrap) is refused and the
// period kept.
template <typename Period>
void setPeriod(Period &period, float value) {
    const auto truncated = static_cast<int16_t>(truncateToInt(value));
    if (truncated >= 0) period = truncated;
}

bool finite(float a, float b, float c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

void setShift(cTexgfx &t, const float *a) {
    if (std::isfinite(a[0]) && std::isfinite(a[1])) {
        t.shiftU = a[0];
        t.shiftV = a[1];
    }
    setPeriod(t.shiftPeriod, a[2]);
    t.shifting = true;
}

// Indices outside the texture table are never listed.
void addTexture(cTexgfx &t, const float *a) {
    const int32_t texture = truncateToInt(a[0]);
    if (t.textureCount >= maxTexgfxTextures || texture < 0 || texture >= textureTableSize) return;
    t.textures[t.textureCount++] = static_cast<int16_t>(texture);
    t.animating = true;
}

// Camera values that are not finite would reach the view; they are refused.
void setCameraVector(cTexgfx &t, Vec3 cTexgfx::*field, const float *a) {
    if (finite(a[0], a[1], a[2])) t.*field = {a[0], a[1], a[2]};
    t.rendering = true;
}

// A field of view outside 0..179 degrees (other than -1, keep the engine's) is refused.
void setReflect(cTexgfx &t, const float *a) {
    setPeriod(t.renderPeriod, a[0]);
    const int32_t fov = truncateToInt(a[2]);
    if (fov == -1 || (fov >= 0 && fov < 180)) t.fieldOfView = fov;
    t.rendering = true;
}

void setTarget(cTexgfx &t, const float *a) {
    t.mode = hasExtension(extensionString(), "GL_ARB_texture_cube_map") ? truncateToInt(a[0]) : 1;
}

constexpr InstanceCommand<cTexgfx> texgfxCommands[] = {
    {"active", 1, [](cTexgfx &t, const float *a) { t.active = truncateToInt(a[0]) != 0; }},
    {"defobj", 3, [](cTexgfx &t, const float *a) {
         t.object = truncateToInt(a[0]);
         t.group = truncateToInt(a[1]);
         t.faceSet = truncateToInt(a[2]);
     }},
    {"shift", 3, setShift},
    {"size", 0, [](cTexgfx &, const float *) {}},
    {"addtex", 1, addTexture},
    {"change", 1, [](cTexgfx &t, const float *a) {
         setPeriod(t.changePeriod, a[0]);
         t.animating = true;
     }},
    {"position", 3, [](cTexgfx &t, const float *a) { setCameraVector(t, &cTexgfx::cameraPosition, a); }},
    {"angle", 3, [](cTexgfx &t, const float *a) { setCameraVector(t, &cTexgfx::cameraAngles, a); }},
    {"reflect", 3, setReflect},
    {"target", 1, setTarget},
};

}  // namespace

cTexgfx::cTexgfx(Engine &owner, int32_t object)
    : engine(&owner), object(object), nextChange(tickAfter(owner.now, 10)), nextShift(nextChange),
      nextRender(nextChange) {}

int createTexgfx(Engine &engine, int32_t object) { return engine.table.texgfx.create(engine, object & 0xFF); }

bool handleTexgfxCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    result = 0;
    cTexgfx *t = e.table.texgfx.at(truncateToInt(args[0]));
    if (!t) return true;
    if (const InstanceCommand<cTexgfx> *command = matchCommand(texgfxCommands, name)) command->run(*t, args + 1);
    return true;
}

void updateTexgfx(Engine &e) {
    auto &instances = e.table.texgfx;
    for (int i = 0; i < instances.count; ++i)
        if (cTexgfx *t = instances.at(i)) updateInstance(e, *t);
}

void renderTexgfxTargets(Engine &e) {
    auto &instances = e.table.texgfx;
    // Every render recomputes the objects' visibility for its own camera: the gates are all
    // read first, from what the main view saw, so that one render never stops the next.
    std::array<Surface, std::remove_reference_t<decltype(instances)>::capacity> due{};
    for (int i = 0; i < instances.count; ++i)
        if (const cTexgfx *t = instances.at(i)) due[i] = dueSurface(e, *t);
    for (int i = 0; i < instances.count; ++i)
        if (due[i].object) renderInstance(e, *instances.at(i), due[i]);
}

CommandList texgfxCommandList() { return listCommands(texgfxCommands); }

namespace {

constexpr GenericCommand texgfxGenericCommands[] = {
    {kindNew, 12, "cTexgfx", 1, [](Engine &e, const float *a) { return createTexgfx(e, truncateToInt(a[0])); }},
    {kindDelete, 10, "cTexgfx", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.texgfx, a); }},
    {kindStatus, 12, "cTextgfx", 1, [](Engine &e, const float *a) { return activeFlag(e.table.texgfx, a); }},
};

}  // namespace

constinit const ClassRow texgfxRow{
    .statement = "texgfx",
    .kind = 2,
    .listRank = 13,
    .generic = texgfxGenericCommands,
    .commands = handleTexgfxCommand,
    .commandList = texgfxCommandList,
    .update = updateTexgfx,
    .draws = {{{RenderPass::targets, renderTexgfxTargets}}},
    .teardown = [](Engine &e) { freeRange(e.table.texgfx); },
};

}  // namespace tessary
