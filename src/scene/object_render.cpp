// Object rendering. Main thread, GL context current.
#include "scene/object_render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_extensions.h"
#include "resources/texture.h"
#include "scene/culling.h"
#include "scene/light.h"
#include "scene/object.h"

namespace tessary {

namespace {

// Source and destination factors of a group's blend mode.
void blendFunctionFor(int blendMode) {
    // Mode 2 adds source times destination twice, so a source of 0.5 leaves the picture unchanged
    // and brighter values lighten it. Mode 3 gives destination · (1 + source), mode 6 a plain sum.
    // Modes without a case, 0 among them, fall back to ordinary alpha blending.
    switch (blendMode) {
    case 2: glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
    case 3: glBlendFunc(GL_DST_COLOR, GL_ONE); break;
    case 4: glBlendFunc(GL_SRC_ALPHA, GL_DST_COLOR); break;
    case 5: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
    case 6: glBlendFunc(GL_ONE, GL_ONE); break;
    case 7: glBlendFunc(GL_SRC_COLOR, GL_DST_COLOR); break;
    default: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    }
}

// Light slot 0 when it exists and shines.
const cLight *firstLightOn(const Engine &e) {
    const cLight *light = e.table.lights.at(0);
    return light && light->on ? light : nullptr;
}

// The position of light slot 0 in the object's coordinates; the origin without that light.
Vec3 lightInObject(const Engine &e, const cObject &object) {
    // Unlike firstLightOn this does not ask whether the light is on. It goes through the object's
    // stored matrix, so the draw-time scale does not enter the result.
    const cLight *light = e.table.lights.at(0);
    return light ? worldToObject(object, light->position) : Vec3{};
}

// Without multitexture (a driver below the extension gate) only unit 0 exists.
void activeUnit(int unit) {
    if (!ext.glActiveTextureARB) return;
    // The server and client units move together, so texture binds, coordinate pointers and array
    // enables that follow all address the same unit.
    ext.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    ext.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

// The vertex arrays must already be pointed at the group's buffers. With an index buffer bound,
// the null pointer means offset 0 in it. The indices are 16 bits wide, and drawCount is in
// triangles, so 20 triangles send 60 indices.
void drawElements(Engine &e, const cObject &object, const FaceSet &set) {
    ext.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, set.indexBuffer);
    glDrawElements(object.primitive, set.drawCount * 3, GL_UNSIGNED_SHORT, nullptr);
    ext.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    e.trianglesDrawn += set.drawCount;
}

// A gl...Pointer call records the buffer bound at that moment, so each bind has to come right
// before its pointer. Texture coordinates go to the active client unit, which callers keep at 0.
// The position buffer stays bound, and the drawing functions unbind it when they finish.
void pointArrays(const MeshGroup &group) {
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[2]);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[0]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
}

// Sets up the active unit only, and only for RGB; the alpha combine stays as it was. Setting
// GL_TEXTURE_ENV_MODE back to GL_MODULATE later is enough to take the combiner out of use.
void combine(GLenum function, GLenum source0, GLenum source1) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, source1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
}

void bindOrDisable(GLuint texture) {
    // Handle 0 means no texture: the unit is switched off, so the colour from the stage before
    // passes through unchanged.
    if (texture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// The four numbers reach the program as local parameter 0. Callers must rule out program -1 first,
// since it would be cast to a huge name, and must disable the target after drawing.
void bindVertexProgram(const Engine &e, int32_t program, float x, float y, float z, float w) {
    if (!e.vertexPrograms) return;
    glEnable(GL_VERTEX_PROGRAM_ARB);
    ext.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(program));
    ext.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, x, y, z, w);
}

// The tangent frame for the dot3 programs: tangents as unit 1's coordinates, binormals as
// the secondary colour, normals as normals.
void pointTangentFrame(const MeshGroup &group) {
    // Leaves unit 1 active with two extra client arrays enabled; releaseTangentFrame undoes that.
    // The vertex pointer set by pointArrays remains in force.
    activeUnit(1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[3]);
    glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[4]);
    ext.glSecondaryColorPointerEXT(3, GL_FLOAT, 0, nullptr);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[0]);
}

void releaseTangentFrame() {
    activeUnit(1);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY_EXT);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Unit 0 is the resting unit. The texture environment calls that follow in both dot3 passes
    // depend on this switch to reach it.
    activeUnit(0);
}

// Unit 0 dots the normal map with the vector a dot3 program packs into the colour; unit 1,
// left active, holds the base texture.
void bindTangentSpaceUnits(const Engine &e, const FaceSet &set) {
    activeUnit(0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture(e, set.normalMap));
    // GL_DOT3_RGB_ARB reads 0.5 as zero in both operands and multiplies the sum by four: (0.5,
    // 0.5, 1) against itself gives 4 · 0.25 = 1, full brightness.
    combine(GL_DOT3_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_TEXTURE);
    activeUnit(1);
    bindOrDisable(glTexture(e, set.baseTexture));
}

// The bump passes need a light to shine.
bool bumpLightReady(const Engine &e) { return e.table.lights.count != 0 && firstLightOn(e); }

// Normal map dotted with the light vector that the dot3 program packs into the colour,
// times the base texture.
void drawDot3Pass(Engine &e, const cObject &object, const MeshGroup &group, const FaceSet &set) {
    if (!bumpLightReady(e) || e.dot3Program == -1) return;
    bindTangentSpaceUnits(e, set);
    // Replaces nothing on unit 0: unit 1 is still active after the units were bound, so this
    // multiplies the dot product by the base texture there.
    combine(GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE);
    bindVertexProgram(e, e.dot3Program, 0, 0, 0, 0);
    glColor4fv(set.diffuse);
    pointTangentFrame(group);
        drawElements(e, object, set);
    if (e.vertexPrograms) glDisable(GL_VERTEX_PROGRAM_ARB);
    // Unit 1 is put back to plain modulation and switched off before the release moves to unit 0,
    // whose combiner is reset last. Otherwise the next face set would inherit the dot3 setup.
    activeUnit(1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    releaseTangentFrame();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The half vector dotted with the specular map, less the specular bias, scaled by four and
// added onto the dot3 result.
void drawSpecularPass(Engine &e, const cObject &object, const MeshGroup &group, const FaceSet &set) {
    if (!bumpLightReady(e) || e.specularProgram == -1) return;
    // The attribute stack saves server state only. The client arrays enabled for the tangent frame
    // are not on it, so releaseTangentFrame is still needed before the pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    bindTangentSpaceUnits(e, set);
    // The bias cuts off the weak part of the highlight and the scale stretches the rest: a dot
    // product of 0.9 with a bias of 0.7 gives (0.9 - 0.7) · 4 = 0.8, while anything under 0.7
    // clamps to black.
    combine(GL_SUBTRACT_ARB, GL_PREVIOUS_ARB, GL_CONSTANT_ARB);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, object.specularBias);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 4);
    bindVertexProgram(e, e.specularProgram, 0, 0, 0, 0);
    // One-to-one blending adds the highlight to the dot3 pass already in the frame buffer, so this
    // pass has to come second.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4fv(set.diffuse);
    pointTangentFrame(group);
        drawElements(e, object, set);
    if (e.vertexPrograms) glDisable(GL_VERTEX_PROGRAM_ARB);
    activeUnit(1);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1);
    const GLfloat none[4] = {0, 0, 0, 0};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    releaseTangentFrame();
    glPopAttrib();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Emboss without the program: each triangle's second coordinates shifted towards the light.
void drawShiftedTriangles(const cObject &object, const MeshGroup &group, const FaceSet &set, const Vec3 &light) {
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < set.drawCount; ++t) {
        const uint16_t *tri = &set.drawIndices[3 * t];
        // The light direction is taken once, from the first corner, so the shift is constant over
        // the triangle.
        const Vec3 &p = group.positions[tri[0]];
        Vec3 d{light.x - p.x, light.y - p.y, light.z - p.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A light exactly on the vertex leaves d at zero, and the triangle gets no shift.
        if (length != 0) d = {d.x / length, d.y / length, d.z / length};
        // The x and y of the unit direction serve as the s and t shift. A light straight along x
        // with a bump level of 0.01 shifts s by 0.01 and t by nothing.
        const float shiftS = d.x * object.bumpLevel, shiftT = d.y * object.bumpLevel;
        for (int k = 0; k < 3; ++k) {
            const TexCoord &tc = group.texCoords[tri[k]];
            ext.glMultiTexCoord2fARB(GL_TEXTURE0_ARB, tc.s, tc.t);
            ext.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, tc.s + shiftS, tc.t + shiftT);
            glVertex3fv(&group.positions[tri[k]].x);
        }
    }
    glEnd();
}

// The height map plus its inverse shifted towards the light: the relief the colour pass
// then multiplies.
void drawEmbossPass(Engine &e, const cObject &object, const MeshGroup &group, const FaceSet &set) {
    // Draws nothing without a shining light; drawFaceSet tests for the light too before it sets
    // the blending that expects this relief.
    if (!bumpLightReady(e)) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glColor4fv(set.diffuse);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    activeUnit(0);
    // On unit 0 GL_PREVIOUS_ARB is the primary colour, so the height map is first scaled by the
    // diffuse colour. Unit 1 then adds the inverse map to that.
    combine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
    glBindTexture(GL_TEXTURE_2D, glTexture(e, set.bumpTexture));
    activeUnit(1);
    glEnable(GL_TEXTURE_2D);
    combine(GL_ADD, GL_TEXTURE, GL_PREVIOUS_ARB);
    glBindTexture(GL_TEXTURE_2D, glTexture(e, set.bumpInverse));
    const Vec3 light = lightInObject(e, object);
    // Without a program the shifted coordinates are worked out here for each triangle. With one,
    // the light position and, in w, the bump level go to the program and the buffered arrays are
    // drawn.
    if (e.embossProgram == -1) {
        drawShiftedTriangles(object, group, set, light);
    } else {
        activeUnit(0);
        bindVertexProgram(e, e.embossProgram, light.x, light.y, light.z, object.bumpLevel);
            drawElements(e, object, set);
        if (e.vertexPrograms) glDisable(GL_VERTEX_PROGRAM_ARB);
    }
    activeUnit(1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    activeUnit(0);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
}

// A triangle corner of the corner light-map pass: its vertex, normal and place in the light
// map, in the three arrays of every other draw.
struct CornerVertex {
    Vec3 position;
    Vec3 normal;
    float s, t;  // the corner's (s, t) divided by its q
};

// Takes the smallest count that all three sources can supply, twelve integers per triangle being
// four for each of three corners. A triangle count of 10 with 30 indices and 96 corner integers
// gives min(10, 10, 8) = 8. A negative triangle count becomes 0.
size_t cornerTriangles(const FaceSet &set) {
    return std::min({size_t(std::max(set.triangleCount, 0)), set.allIndices.size() / 3, set.lightMapCorners.size() / 12});
}

// Shared vertices are repeated, because each corner has its own place in the light map and an
// indexed vertex could hold only one.
std::vector<CornerVertex> cornerVertices(const MeshGroup &group, const FaceSet &set) {
    std::vector<CornerVertex> corners(cornerTriangles(set) * 3);
    for (size_t k = 0; k < corners.size(); ++k) {
        const int32_t *c = &set.lightMapCorners[4 * k];
        const uint16_t vertex = set.allIndices[k];
        // A zero q divides by 1 instead. Corner integers with s = 128, t = 64 and q = 256 give
        // (0.5, 0.25); the third integer is not used.
        const float q = c[3] != 0 ? float(c[3]) : 1.0f;
        corners[k] = {group.positions[vertex], group.normals[vertex], float(c[0]) / q, float(c[1]) / q};
    }
    return corners;
}

// Baked light maps carry projective coordinates per triangle corner: the light map (the
// texture of the given index) through them, whatever texture coordinates the mesh has. The
// corners go to the GL as one array, from the face set's corner buffer when it has one.
void drawCornerLightMap(Engine &e, const MeshGroup &group, const FaceSet &set, int16_t lightMap) {
    // Declared outside the condition because, without a corner buffer, the GL reads this memory
    // during glDrawArrays.
    std::vector<CornerVertex> corners;
    if (set.cornerBuffer == 0) corners = cornerVertices(group, set);
    // A field of the corners: an offset into the corner buffer, or an address in the array.
    const auto field = [&](size_t offset) -> const void * {
        if (set.cornerBuffer != 0) return reinterpret_cast<const void *>(offset);
        return reinterpret_cast<const char *>(corners.data()) + offset;
    };
    // Recounted from the face set and not from the array, which stays empty when the corner buffer
    // is used. The buffer must therefore have been built from the same indices and corner data.
    const GLsizei count = GLsizei(cornerTriangles(set) * 3);
    if (count == 0) return;
    glEnable(GL_TEXTURE_2D);
    glColor4fv(set.diffuse);
    glBindTexture(GL_TEXTURE_2D, glTexture(e, lightMap));
    // The caller's array switches are noted, so that only those turned on here are turned off
    // again.
    const bool normals = glIsEnabled(GL_NORMAL_ARRAY), coordinates = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    if (!normals) glEnableClientState(GL_NORMAL_ARRAY);
    if (!coordinates) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Binding 0 makes the pointers below plain addresses, which is what the field helper returns
    // in that case.
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, set.cornerBuffer);
    glVertexPointer(3, GL_FLOAT, sizeof(CornerVertex), field(offsetof(CornerVertex, position)));
    glNormalPointer(GL_FLOAT, sizeof(CornerVertex), field(offsetof(CornerVertex, normal)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(CornerVertex), field(offsetof(CornerVertex, s)));
    glDrawArrays(GL_TRIANGLES, 0, count);
    // The three pointers now refer to the corner data, so they are set back to the group's buffers
    // for whatever is drawn next.
    pointArrays(group);
    if (!normals) glDisableClientState(GL_NORMAL_ARRAY);
    if (!coordinates) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    e.trianglesDrawn += count / 3;
}

// Unit 2: the reflection of a cube map turned back by the camera, or a sphere map.
void beginEnvironment(const Engine &e, const cObject &object, const FaceSet &set, GLuint cubeMap) {
    activeUnit(2);
    // Adding needs a base texture beneath it; without one the environment multiplies the plain
    // colour, even when the object asks for adding.
    const bool add = glTexture(e, set.baseTexture) != 0 && object.envAdd;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, add ? GL_ADD : GL_MODULATE);
    if (cubeMap) {
        // Pushes both the modelview and the texture matrix, and endEnvironment pops both. The
        // modelview mode must be current on entry.
        glPushMatrix();
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        // Reflection vectors come out in eye space. The negated angles in the order z, y, x undo a
        // rotation made in the order x, y, z, so the reflections stay put in the world while the
        // camera turns.
        glRotatef(-e.cameraRotation.z, 0, 0, 1);
        glRotatef(-e.cameraRotation.y, 0, 1, 0);
        glRotatef(-e.cameraRotation.x, 1, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_TEXTURE_CUBE_MAP_ARB);
        for (GLenum coordinate : {GL_S, GL_T, GL_R}) glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
        glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, cubeMap);
    } else {
        glEnable(GL_TEXTURE_2D);
        // A sphere map needs only s and t, and leaves the matrices alone.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glBindTexture(GL_TEXTURE_2D, glTexture(e, set.envTexture));
    }
}

// Must get the same handle that beginEnvironment got: it decides whether two matrices are popped,
// and a different answer would unbalance the stacks. Unit 2 is still active on return.
void endEnvironment(GLuint cubeMap) {
    activeUnit(2);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (cubeMap) {
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

}  // namespace

// Expects the group's arrays pointed, unit 0 active and the colour set. A baked set or one with a
// normal map is finished by its own passes. Otherwise an emboss relief and a corner light map may
// be laid down first, and the base draw, with a plain light map and environment on further units,
// is multiplied over them.
void drawFaceSet(Engine &e, cObject &object, MeshGroup &group, FaceSet &set) {
    // A face set that the baker holds shows its light map, which sits in the base role.
    if (set.bakeNumber != 0 && !set.lightMapCorners.empty()) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        drawCornerLightMap(e, group, set, set.baseTexture);
        return;
    }
    const bool lightMapOn = set.lightMap != 0 && e.lightMaps;
    const bool normalPath = set.normalMap != 0 && e.dot3Specular;
    const bool embossPath = set.bumpTexture != 0 && e.embossBump && firstLightOn(e);
    // Without corner coordinates the light map shares the mesh's own coordinates and fits into the
    // base draw as unit 1. With them it needs a separate pass, since its vertices are laid out
    // differently.
    const bool lightMapPlain = lightMapOn && set.lightMapCorners.empty();
    const bool lightMapCorner = lightMapOn && !set.lightMapCorners.empty();
    const bool envPath = set.envTexture != 0 && e.envMapping;

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (normalPath) {
        drawDot3Pass(e, object, group, set);
        if (set.specularMap != 0) drawSpecularPass(e, object, group, set);
        // The normal map passes already include the base texture, so the ordinary draw below must
        // not follow.
        return;
    }
    if (embossPath) {
        drawEmbossPass(e, object, group, set);
        activeUnit(0);
        glEnable(GL_BLEND);
        // Gives twice source times destination, so a relief of 0.5 leaves the following colour
        // unchanged. A corner light map drawn next is blended by the same rule.
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    }
    if (lightMapCorner) {
        drawCornerLightMap(e, group, set, set.lightMap);
        activeUnit(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    }
    const GLuint base = glTexture(e, set.baseTexture);
    bindOrDisable(base);
    if (lightMapPlain) {
        activeUnit(1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Unit 1 has its own coordinate pointer, so the mesh coordinates are set a second time
        // here. The position buffer is bound again afterwards, as pointArrays left it.
        ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[2]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, group.buffers[0]);
        glBindTexture(GL_TEXTURE_2D, glTexture(e, set.lightMap));
        glEnable(GL_TEXTURE_2D);
        // The light map is added only over an existing base texture and when the object does not
        // ask for multiplying. Without a base it multiplies the colour.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, base && !object.lightMapModulate ? GL_ADD : GL_MODULATE);
    }
    // The object's own cube map wins over the engine's. If the chosen one has no GL texture, the
    // environment falls back to the sphere map.
    const int cubeIndex = object.cubeMap != 0 ? object.cubeMap : e.cubeMapTexture;
    const GLuint cubeMap = glTexture(e, cubeIndex);
    if (envPath) beginEnvironment(e, object, set, cubeMap);

    drawElements(e, object, set);

    if (envPath) endEnvironment(cubeMap);
    if (lightMapPlain) {
        activeUnit(1);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    // Ends with unit 0 active, texturing on and plain modulation, the state the next face set
    // starts from. Blending may still be enabled; drawObject turns it off.
    activeUnit(0);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Stores a snapshot of positions, normals and light-map coordinates, so it has to be called again
// when any of them changes. The old buffer goes first, which makes repeated calls free of leaks.
void createCornerBuffer(const MeshGroup &group, FaceSet &set) {
    deleteCornerBuffer(set);
    const std::vector<CornerVertex> corners = cornerVertices(group, set);
    // The buffer name stays 0 for an empty set, which drawCornerLightMap reads as having no
    // buffer.
    if (corners.empty()) return;
    ext.glGenBuffersARB(1, &set.cornerBuffer);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, set.cornerBuffer);
    ext.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(corners.size() * sizeof(CornerVertex)), corners.data(),
                        GL_STATIC_DRAW_ARB);
    // A buffer left bound would turn later client addresses into offsets.
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void deleteCornerBuffer(FaceSet &set) {
    if (set.cornerBuffer != 0) ext.glDeleteBuffersARB(1, &set.cornerBuffer);
    // Zero marks the buffer as gone, so a second call does nothing and drawing goes back to
    // building the corners each time.
    set.cornerBuffer = 0;
}

namespace {

// Face culling, fog, shading, depth writes and alpha test as the object asks.
void applyObjectState(const Engine &e, const cObject &object, bool allowFog) {
    // The value 2 means two-sided; other values go to glFrontFace as they are.
    if (object.frontFace == 2) {
        glDisable(GL_CULL_FACE);
    } else {
        glFrontFace(object.frontFace);
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT, GL_FILL);
        glCullFace(GL_BACK);
    }
    if (allowFog && object.fogged && e.fogOn)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
    // The depth mask and alpha test outlast this function, so drawObject and drawObjectFlat reset
    // both at their end. A mask left off would also keep glClear from clearing the depth buffer.
    glDepthMask(object.depthWrite ? GL_TRUE : GL_FALSE);
    if (object.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, e.alphaRef);
    }
}

// The object's own programs, fed with light slot 0 in object coordinates. Returns the
// program targets it enabled.
struct EnabledPrograms {
    // Remembers which targets were really switched on, since an object may name a program the
    // driver cannot run.
    bool vertex = false, fragment = false;
};

EnabledPrograms enableObjectPrograms(const Engine &e, const cObject &object) {
    EnabledPrograms enabled;
    if (object.vertexProgram == -1 && object.fragmentProgram == -1) return enabled;
    // Worked out once, as both programs get the same light position in local parameter 0. Without
    // a light in slot 0 they get the origin.
    const Vec3 light = lightInObject(e, object);
    if (object.vertexProgram != -1 && e.vertexPrograms) {
        glEnable(GL_VERTEX_PROGRAM_ARB);
        ext.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(object.vertexProgram));
        ext.glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, light.x, light.y, light.z, 0);
        enabled.vertex = true;
    }
    if (object.fragmentProgram != -1 && e.fragmentPrograms) {
        glEnable(GL_FRAGMENT_PROGRAM_ARB);
        ext.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(object.fragmentProgram));
        ext.glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, light.x, light.y, light.z, 0);
        enabled.fragment = true;
    }
    return enabled;
}

void disablePrograms(EnabledPrograms enabled) {
    if (enabled.vertex) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (enabled.fragment) glDisable(GL_FRAGMENT_PROGRAM_ARB);
}

}  // namespace

namespace {

// Pushes the object's placement and draw-time scale, after re-running its visibility test
// when it changed and the pass may do so. False, with the matrix popped again, when the
// object is inactive or unseen.
bool beginObjectDraw(Engine &e, cObject &object, bool mayUpdateVisibility) {
    // Leaves before anything is pushed, so a false result never leaves a matrix for the caller to
    // pop.
    if (!object.active) return false;
    pushTransform(object);
    // Comes before the visible flag is read, because the test may change it. The scale is applied
    // afterwards and is not in the matrix while the test runs.
    if (mayUpdateVisibility && object.update) updateVisibility(e, object);
    if (object.useScale) glScalef(object.scale.x, object.scale.y, object.scale.z);
    if (!object.visible) {
        glPopMatrix();
        return false;
    }
    return true;
}

}  // namespace

// Pass 0 draws the opaque face sets and pass 1 the transparent ones. Only pass 0 may renew the
// visibility, so pass 1 goes by the stored result. True means the object was active and visible,
// even when no face set matched the pass.
bool drawObject(Engine &e, cObject &object, int pass) {
    if (!beginObjectDraw(e, object, pass == 0)) return false;
    if (object.unlit)
        glDisable(GL_LIGHTING);
    else if (e.table.lights.count != 0)
        glEnable(GL_LIGHTING);
    applyObjectState(e, object, true);
    glShadeModel(object.smoothShading ? GL_SMOOTH : GL_FLAT);
    const EnabledPrograms programs = enableObjectPrograms(e, object);

    const bool transparentPass = pass == 1;
    for (MeshGroup &group : object.groups) {
        if (!group.visible) continue;
        pointArrays(group);
        for (FaceSet &set : group.faceSets) {
            // A diffuse alpha of 0 skips the set altogether, so it writes no depth either.
            if (set.transparent != transparentPass || set.diffuse[3] == 0) continue;
            // An opaque set in a group with a blend mode is blended too, but still within the
            // opaque pass.
            if (set.transparent || group.blendMode != 0) {
                glEnable(GL_BLEND);
                blendFunctionFor(group.blendMode);
            }
            glMaterialfv(GL_FRONT, GL_AMBIENT, set.ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, set.diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, set.specular);
            glColor4fv(set.diffuse);
            drawFaceSet(e, object, group, set);
            // Reset after each set, because drawFaceSet may have enabled blending for its own
            // layers.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_BLEND);
        }
    }
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    disablePrograms(programs);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glPopMatrix();
    return true;
}

// Sends geometry only: colour, textures, lighting and blending are whatever the caller has set.
// Transparent face sets are included, and the visibility test may run here as well.
bool drawObjectShape(Engine &e, cObject &object) {
    if (!beginObjectDraw(e, object, true)) return false;
    for (MeshGroup &group : object.groups) {
        if (!group.visible) continue;
        pointArrays(group);
        for (const FaceSet &set : group.faceSets) drawElements(e, object, set);
    }
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glPopMatrix();
    return true;
}

bool drawObjectFlat(Engine &e, cObject &object, int textureRole) {
    if (!object.active) return false;
    pushTransform(object);
    // Runs on each call whether or not the object is marked as changed, so this draw does not
    // depend on an earlier pass.
    updateVisibility(e, object);
    if (!object.visible) {
        glPopMatrix();
        return false;
    }
    applyObjectState(e, object, false);
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    for (MeshGroup &group : object.groups) {
        if (!group.visible) continue;
        pointArrays(group);
        for (FaceSet &set : group.faceSets) {
            if (set.transparent || group.blendMode != 0) {
                glEnable(GL_BLEND);
                // Mode 7 is replaced by ordinary alpha blending here; the other modes keep their
                // factors.
                blendFunctionFor(group.blendMode == 7 ? 0 : group.blendMode);
            }
            const GLuint texture = glTexture(e, set.*textureRoleField(textureRole));
            // A set with corner coordinates is not textured through this branch, since the arrays
            // drawn here hold only the mesh coordinates.
            if (texture && set.lightMapCorners.empty()) {
                glColor4fv(set.diffuse);
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, texture);
            } else {
                glDisable(GL_TEXTURE_2D);
                // Without a usable texture the set is drawn black, keeping its alpha. A
                // transparent set still gets its base texture, so that the texture's alpha can
                // shape the blend.
                glColor4f(0, 0, 0, set.diffuse[3]);
                if (set.transparent) {
                    glEnable(GL_TEXTURE_2D);
                    glBindTexture(GL_TEXTURE_2D, glTexture(e, set.baseTexture));
                }
            }
            drawElements(e, object, set);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_BLEND);
        }
    }
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glPopMatrix();
    return true;
}

// Goes in slot order and passes over empty slots and the objects marked as operands. Run it before
// drawTransparentSets, which blends over this result and uses the visibility found here.
void drawOpaqueObjects(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i); object && !object->csgOperand) drawObject(e, *object, 0);
}

// Objects are not sorted by distance, so overlapping transparent ones blend in slot order.
void drawTransparentSets(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i); object && object->hasTransparency) drawObject(e, *object, 1);
}

}  // namespace tessary
