// Object commands. Main thread, between frames. Group, face-set and vertex numbers outside
// the object's arrays are ignored.
#include "scene/object_commands.h"

#include <algorithm>

#include "core/class_row.h"
#include "core/command_match.h"
#include "core/command_tables.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "resources/font.h"
#include "scene/object.h"
#include "scene/object_render.h"

namespace tessary {

namespace {

using ObjectHandler = void (*)(Engine &, cObject &, const float *a);

// The run function receives the arguments after the slot number, so its a[0] is a1. With five
// script arguments in all, a row can use at most four.
struct ObjectCommand {
    const char *keyword;
    uint8_t args;  // how many of a1, a2, ... it reads
    ObjectHandler run;
};

int toInt(float value) { return truncateToInt(value); }

// Passes the group and the set by reference, so fn edits them in place.
template <typename Fn>
void forEachFaceSet(cObject &object, Fn fn) {
    for (MeshGroup &group : object.groups)
        for (FaceSet &set : group.faceSets) fn(group, set);
}

// Null for a number outside the array; callers treat that as "do nothing". The pointer holds only
// until the groups vector is replaced or resized.
MeshGroup *groupAt(cObject &object, int index) {
    return index >= 0 && index < static_cast<int>(object.groups.size()) ? &object.groups[index] : nullptr;
}

FaceSet *faceSetAt(cObject &object, float group, float set) {
    MeshGroup *g = groupAt(object, toInt(group));
    const int s = toInt(set);
    // The group pointer is tested first, because the set count can be read only from an existing
    // group.
    return g && s >= 0 && s < static_cast<int>(g->faceSets.size()) ? &g->faceSets[s] : nullptr;
}

// Vertex i of group 0, or null.
Vec3 *vertexAt(cObject &object, float index) {
    MeshGroup *g = groupAt(object, 0);
    const int i = toInt(index);
    // The pointer leads into the CPU array. A write through it reaches the GPU only when the
    // position buffer is filled again, as the "active" command does.
    return g && i >= 0 && i < static_cast<int>(g->positions.size()) ? &g->positions[i] : nullptr;
}

bool isLoadedTexture(const Engine &e, int index) {
    // The range test must come first, since index arrives straight from a script argument and
    // would otherwise read outside the table.
    return index >= 0 && index < textureTableSize && e.textures[index].loaded;
}

// The colour array is a template argument, so "diffuse", "ambient" and "specular" share one body.
// Alpha stays as it was; for diffuse it is the opacity, which "blend" and "matcola" set.
template <float (FaceSet::*color)[4]>
void setEveryColor(Engine &, cObject &object, const float *a) {
    forEachFaceSet(object, [a](MeshGroup &, FaceSet &set) {
        (set.*color)[0] = a[0];
        (set.*color)[1] = a[1];
        (set.*color)[2] = a[2];
    });
}

// Sets the opacity of all face sets. A value below 1 also raises the transparency flags, which put
// the sets in the transparent pass; a value of 1 or more leaves the flags alone, since
// setMaterialTextures may have raised them for a four-channel texture.
void blend(Engine &, cObject &object, const float *a) {
    forEachFaceSet(object, [&object, a](MeshGroup &, FaceSet &set) {
        set.diffuse[3] = a[0];
        if (a[0] < 1) set.transparent = true;
    });
    if (a[0] < 1) object.hasTransparency = true;
}

// A texture that isn't loaded leaves all face sets unchanged. Arguments 12 and 1 of "deftex" put
// texture 12 in envTexture; a role outside 1 to 4 lands in baseTexture, as "texture" does with
// role 0.
void setTextureRole(Engine &e, cObject &object, int texture, int role) {
    if (!isLoadedTexture(e, texture)) return;
    int16_t FaceSet::*field = textureRoleField(role);
    for (MeshGroup &group : object.groups) {
        // A group without texture coordinates has nothing to map a texture with and keeps its
        // fields. After completeGroup that is a group without vertices.
        if (group.texCoordCount == 0) continue;
        for (FaceSet &set : group.faceSets) set.*field = static_cast<int16_t>(texture);
    }
}

// Takes group, face set and texture index in that order; all three must be valid or nothing
// changes.
void setFaceSetTexture(Engine &e, cObject &object, const float *a) {
    FaceSet *set = faceSetAt(object, a[0], a[1]);
    if (set && isLoadedTexture(e, toInt(a[2]))) set->baseTexture = static_cast<int16_t>(toInt(a[2]));
}

// "matcolr" .. "matcola": one diffuse component of one face set; -1 keeps it.
template <int component>
void setFaceSetColor(Engine &, cObject &object, const float *a) {
    FaceSet *set = faceSetAt(object, a[0], a[1]);
    // -1 is exact as a float, so the equality test is reliable.
    if (!set || a[2] == -1) return;
    set->diffuse[component] = a[2];
    // Only component 3 is opacity. Group 0, set 2, value 0.5 through "matcola" makes that set half
    // transparent and flags both it and the object; the three colour components never touch the
    // flags.
    if (component == 3 && a[2] < 1) {
        set->transparent = true;
        object.hasTransparency = true;
    }
}

void setCulling(Engine &, cObject &object, const float *a) {
    const int mode = toInt(a[0]);
    if (mode == 0 && object.frontFace != GL_CCW) {
        object.frontFace = GL_CCW;
        computeNormals(object);
    } else if (mode == 1 && object.frontFace != GL_CW) {
        object.frontFace = GL_CW;
        computeNormals(object);
    } else {
        object.cullTest = false;
        object.frontFace = 2;
    }
}

// Group -1 addresses every group: arguments -1 and 3 give all of them mode 3, while 2 and 3 change
// group 2 alone. Other negative numbers find no group and do nothing.
void setBlendMode(Engine &, cObject &object, const float *a) {
    const int index = toInt(a[0]);
    if (index == -1) {
        for (MeshGroup &group : object.groups) group.blendMode = toInt(a[1]);
    } else if (MeshGroup *group = groupAt(object, index)) {
        group->blendMode = toInt(a[1]);
    }
}

// Scripts use the opposite z direction: (1, 2, 3) is stored as (1, 2, -3). The matrix is derived
// from position and rotation, so it must be rebuilt after each change, and the update mark records
// that the object moved.
void place(Engine &, cObject &object, const float *a) {
    object.position = {a[0], a[1], -a[2]};
    rebuildMatrix(object);
    object.update = true;
}

// Sets absolute angles in degrees and doesn't add to the earlier ones; z is negated as for the
// position.
void rotate(Engine &, cObject &object, const float *a) {
    object.rotation = {a[0], a[1], -a[2]};
    rebuildMatrix(object);
    object.update = true;
}

// Changes the CPU array only. A script can so edit many vertices and have them uploaded together
// by "active".
template <float Vec3::*axis>
void setVertexCoordinate(Engine &, cObject &object, const float *a) {
    if (Vec3 *vertex = vertexAt(object, a[0])) vertex->*axis = a[1];
}

// "x_array" .. "z_array": the coordinate of vertices a1 .. a2 - 1 of group 0.
template <float Vec3::*axis>
void setVertexRange(Engine &, cObject &object, const float *a) {
    MeshGroup *group = groupAt(object, 0);
    if (!group) return;
    const int count = static_cast<int>(group->positions.size());
    // Both ends are clamped to the array. With 100 vertices, a range of -5 to 250 covers 0 to 99;
    // 10 to 12 writes vertices 10 and 11; a start at or past the end writes none.
    const int first = std::max(toInt(a[0]), 0);
    const int end = std::min(toInt(a[1]), count);
    for (int i = first; i < end; ++i) group->positions[i].*axis = a[2];
}

// Stores the id only when the engine has that kind of program enabled. The object's destructor
// passes the stored id to deleteProgram, so attaching a program hands it over to the object.
void attachObjectProgram(Engine &e, cObject &object, bool fragment, float id) {
    const int program = toInt(id);
    // Negative ids are ignored, because -1 in the fields means that no program is attached.
    if (program <= -1) return;
    if (fragment && e.fragmentPrograms) object.fragmentProgram = program;
    if (!fragment && e.vertexPrograms) object.vertexProgram = program;
}

// Both the keyword match in handleObjectCommand and the list from objectCommandList read this
// table, so a new command needs just a row here. The lambdas capture nothing, which lets them
// convert to plain function pointers in a constant table.
constexpr ObjectCommand objectCommands[] = {
    {"active", 1, [](Engine &, cObject &o, const float *a) {
         // Uploads all buffers, since the vertex commands change only the CPU arrays. A script
         // edits its vertices first and then sends "active" to show them.
         refreshBuffers(o, 0);
         o.active = toInt(a[0]) != 0;
         // Visibility ran last for whatever the view was then, or never: run it again.
         o.update = true;
     }},
    {"update", 0, [](Engine &, cObject &o, const float *) { o.update = true; }},
    {"diffuse", 3, setEveryColor<&FaceSet::diffuse>},
    {"ambient", 3, setEveryColor<&FaceSet::ambient>},
    {"specular", 3, setEveryColor<&FaceSet::specular>},
    {"blend", 1, blend},
    {"alpha", 1, [](Engine &, cObject &o, const float *a) { o.hasTransparency = a[0] != 0; }},
    {"lighted", 1, [](Engine &, cObject &o, const float *a) { o.unlit = a[0] == 0; }},
    {"smooth", 1, [](Engine &, cObject &o, const float *a) { o.smoothShading = a[0] != 0; }},
    {"fog", 1, [](Engine &, cObject &o, const float *a) { o.fogged = a[0] != 0; }},
    {"drawmode", 1, [](Engine &, cObject &o, const float *a) { o.primitive = a[0] != 0 ? GL_TRIANGLES : GL_LINES; }},
    {"lmmode", 1, [](Engine &, cObject &o, const float *a) { o.lightMapModulate = a[0] != 0; }},
    {"envmode", 1, [](Engine &, cObject &o, const float *a) { o.envAdd = a[0] != 0; }},
    {"bumplevel", 1, [](Engine &, cObject &o, const float *a) { o.bumpLevel = a[0]; }},
    {"texture", 1, [](Engine &e, cObject &o, const float *a) { setTextureRole(e, o, toInt(a[0]), 0); }},
    {"deftex", 2, [](Engine &e, cObject &o, const float *a) { setTextureRole(e, o, toInt(a[0]), toInt(a[1])); }},
    {"mattex", 3, setFaceSetTexture},
    {"matcolr", 3, setFaceSetColor<0>},
    {"matcolg", 3, setFaceSetColor<1>},
    {"matcolb", 3, setFaceSetColor<2>},
    {"matcola", 3, setFaceSetColor<3>},
    {"cull", 1, setCulling},
    {"test", 1, [](Engine &, cObject &o, const float *a) { o.cullTest = a[0] != 0; }},
    {"mask", 1, [](Engine &, cObject &o, const float *a) { o.depthWrite = a[0] != 0; }},
    {"transp", 1, [](Engine &, cObject &o, const float *a) { o.alphaTest = a[0] != 0; }},
    {"border", 1, [](Engine &, cObject &o, const float *a) { o.border = toInt(a[0]); }},
    {"tmode", 2, setBlendMode},
    {"range", 0, [](Engine &, cObject &, const float *) {}},
    {"position", 3, place},
    {"rotation", 3, rotate},
    {"scale", 1, [](Engine &, cObject &o, const float *a) { scaleMesh(o, a[0], a[0], a[0]); }},
    // A changed draw-time scale is a change of the object: its shadows are recorded again.
    {"matrix", 4, [](Engine &, cObject &o, const float *a) {
         o.useScale = a[0] != 0;
         o.scale = {a[1], a[2], a[3]};
         o.update = true;
     }},
    {"fixed", 1, [](Engine &, cObject &o, const float *a) { o.fixedMode = static_cast<int16_t>(toInt(a[0])); }},
    {"lmreset", 0, [](Engine &, cObject &o, const float *) {
         // An empty vector means that the set has no light-map coordinates; the lightMap texture
         // index stays.
         forEachFaceSet(o, [](MeshGroup &, FaceSet &set) { set.lightMapCorners.clear(); });
     }},
    {"vertex", 4, [](Engine &, cObject &o, const float *a) {
         // Mesh coordinates are stored as given: unlike "position", z isn't negated here.
         if (Vec3 *vertex = vertexAt(o, a[0])) *vertex = {a[1], a[2], a[3]};
     }},
    {"x_value", 2, setVertexCoordinate<&Vec3::x>},
    {"y_value", 2, setVertexCoordinate<&Vec3::y>},
    {"z_value", 2, setVertexCoordinate<&Vec3::z>},
    {"x_array", 3, setVertexRange<&Vec3::x>},
    {"y_array", 3, setVertexRange<&Vec3::y>},
    {"z_array", 3, setVertexRange<&Vec3::z>},
    {"shader", 1, [](Engine &e, cObject &o, const float *a) { attachObjectProgram(e, o, false, a[0]); }},
    {"vprog", 1, [](Engine &e, cObject &o, const float *a) { attachObjectProgram(e, o, false, a[0]); }},
    {"fprog", 1, [](Engine &e, cObject &o, const float *a) { attachObjectProgram(e, o, true, a[0]); }},
};

}  // namespace

// True means that the command is dealt with, false that the keyword isn't in the table. The result
// stays 0, as object commands return no value.
bool handleObjectCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    result = 0;
    cObject *object = e.table.objects.at(truncateToInt(args[0]));
    // With no object in the slot the command is dropped before its keyword is looked up.
    if (!object) return true;
    const ObjectCommand *command = matchCommand(objectCommands, name);
    if (!command) return false;
    // Skips the slot number. "position" with arguments 7, 1, 2, 3 finds object 7 here, and the
    // handler sees 1, 2, 3.
    command->run(e, *object, args + 1);
    return true;
}

CommandList objectCommandList() { return listCommands(objectCommands); }

namespace {

// Relies on vertexCount, which completeGroup fills from the positions. An object without groups,
// as a failed load can leave it, gives false.
bool hasVertices(const cObject &object) {
    for (const MeshGroup &group : object.groups)
        if (group.vertexCount > 0) return true;
    return false;
}

// A mesh file that exists at path; one that gives no vertices is reported (a reader that
// knows why has said so already).
int32_t loadMeshObject(Engine &e, const char *name, const std::string &path) {
    // Loading goes by name and tries the formats in readMesh's order; path serves only for the
    // report.
    const int32_t slot = loadObject(e, name);
    // The slot is tested first, as -1 means that the table is full and there is no object to look
    // at. A failed mesh still returns its slot, so the script can use and delete the object.
    if (slot >= 0 && !hasVertices(*e.table.objects.at(slot))) reportFileFailure(path, "no mesh could be read from it");
    return slot;
}

int32_t deleteObjectCommand(Engine &e, const float *a) {
    const int index = truncateToInt(a[0]);
    // 0 tells the script that the number lies outside the table; an empty slot within it still
    // gives 1 from deleteObject.
    if (index < 0 || index >= e.table.objects.capacity) return 0;
    return deleteObject(e, index);
}

// A stored coordinate of object a1, truncated; 0 for an empty slot.
template <Vec3 cObject::*field, float Vec3::*axis>
int32_t objectCoordinate(Engine &e, const float *a) {
    // Reads the field as stored, so after "position" with z 3, "cObjPZ" gives -3. A result of 0
    // can mean a coordinate between -1 and 1 or an empty slot.
    const cObject *object = e.table.objects.at(truncateToInt(a[0]));
    return object ? truncateToInt(object->*field.*axis) : 0;
}

// Modes 1 to 3 of the geometry overlay: boxes with group numbers, vertex labels or face
// labels of every object.
void drawObjectOverlay(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        const cObject *object = objects.at(i);
        if (!object) continue;
        // Any mode other than 1, 2 or 3 draws nothing here.
        if (e.geometryMode == 1) drawGroupBoxes(e, *object);
        else if (e.geometryMode == 2) drawVertexLabels(e, *object);
        else if (e.geometryMode == 3) drawFaceLabels(e, *object);
    }
}

// A frame on screen shows every change made before it.
void clearUpdateMarks(Engine &e) {
    // Runs as the class row's presented hook. Clearing the marks any earlier would hide a change
    // from the frame that has to react to it; commands such as "position" and "active" set them
    // again.
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i)) object->update = false;
}

// These handlers get the slot number itself in a[0], unlike those of objectCommands. The
// coordinate rows differ only in the two member pointers given to the template.
constexpr GenericCommand objectGenericCommands[] = {
    {kindDelete, 0, "cObject", 1, deleteObjectCommand},
    {kindStatus, 14, "cObject", 1, [](Engine &e, const float *a) { return activeFlag(e.table.objects, a); }},
    {kindStatus, 15, "cObjPX", 1, objectCoordinate<&cObject::position, &Vec3::x>},
    {kindStatus, 16, "cObjPY", 1, objectCoordinate<&cObject::position, &Vec3::y>},
    {kindStatus, 17, "cObjPZ", 1, objectCoordinate<&cObject::position, &Vec3::z>},
    {kindStatus, 18, "cObjRX", 1, objectCoordinate<&cObject::rotation, &Vec3::x>},
    {kindStatus, 19, "cObjRY", 1, objectCoordinate<&cObject::rotation, &Vec3::y>},
    {kindStatus, 20, "cObjRZ", 1, objectCoordinate<&cObject::rotation, &Vec3::z>},
};

}  // namespace

// constinit makes the compiler reject any run-time initialisation, so the row is complete before
// dynamic initialisers in other source files run. Objects take part in three render passes, the
// last of them the geometry overlay.
constinit const ClassRow objectRow{
    .statement = "object",
    .kind = 1,
    .listRank = 0,
    .generic = objectGenericCommands,
    .commands = handleObjectCommand,
    .commandList = objectCommandList,
    .draws = {{{RenderPass::opaque, drawOpaqueObjects},
               {RenderPass::transparentSets, drawTransparentSets},
               {RenderPass::geometryOverlay, drawObjectOverlay}}},
    .presented = clearUpdateMarks,
    .teardown = [](Engine &e) { freeRange(e.table.objects); },
    .loadMesh = loadMeshObject,
    .objects = &objectClassHooks,
};

}  // namespace tessary
