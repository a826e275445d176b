// cObject construction, release, the load sequence, deletion and material textures.
// Main thread. The object table owns every cObject; an object owns its groups, face sets,
// GPU buffers and the programs named by vertexProgram and fragmentProgram.
#include "scene/object.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl_extensions.h"
#include "resources/texture.h"
#include "scene/max3ds_reader.h"
#include "scene/mesh_file.h"
#include "scene/obj_reader.h"

namespace tessary {

namespace {

// True only when the .gfx file exists and its reader accepts it, so on false readMesh can go on to
// its next candidate.
bool readMeshFileNamed(cObject &object, const std::string &name) {
    const std::string gfx = dataFilePath(*object.engine, name, "gfx");
    return isDataFile(gfx) && readMeshFile(object, gfx);
}

// Tries the engine mesh file baked for this very object, then the three mesh formats in
// their order; true when one of them was read.
bool readMesh(cObject &object, const std::string &baked) {
    const Engine &e = *object.engine;
    if (baked != object.name && readMeshFileNamed(object, baked)) return true;
    if (readMeshFileNamed(object, object.name)) return true;
    const std::string max3ds = dataFilePath(e, object.name, "3ds");
    if (isDataFile(max3ds) && read3ds(object, max3ds)) return true;
    // The last candidate: the reader's own result becomes the answer, with no separate test that
    // the file exists.
    return readObj(object, dataFilePath(e, object.name, "obj"));
}

// Resetting the field to -1 makes a second call harmless, also when the GL entry point is null.
void deleteProgram(int32_t &program) {
    if (program >= 0 && ext.glDeleteProgramsARB) {
        const GLuint name = static_cast<GLuint>(program);
        ext.glDeleteProgramsARB(1, &name);
    }
    program = -1;
}

}  // namespace

// The test is purely textual: "WALL.TGA" passes, while "a..b" fails although it names no parent
// folder.
bool isDataFileName(const std::string &name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// Starts with the identity matrix, so the placement is usable before rebuildMatrix first runs; the
// object stays inactive until the "active" command sets it.
cObject::cObject(Engine &owner)
    : matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, primitive(owner.defaultPrimitive), engine(&owner) {}

// Without a GL context no buffer was ever created and the entry points are null, so
// release touches GL only for names that exist.
cObject::~cObject() {
    // The destructor body runs before the members are destroyed, so the groups that hold the
    // buffer names still exist here.
    deleteBuffers(*this);
    deleteProgram(vertexProgram);
    deleteProgram(fragmentProgram);
}

int loadObject(Engine &engine, const std::string &name) {
    auto &objects = engine.table.objects;
    const int slot = objects.create(engine);
    if (slot < 0) return -1;
    cObject &object = *objects.at(slot);
    // Must precede readMesh and bakedName, which both read object.name.
    object.name = name;
    if (!readMesh(object, bakedName(engine, slot))) return slot;  // the object keeps its slot and draws nothing

    object.cubeMap = loadCubeMap(engine, name + "_CUBEMAP", false);
    computeBoxes(object);
    object.position = object.rotation = Vec3{};
    rebuildMatrix(object);
    object.update = true;
    computeTangentFrames(object);
    // Comes last because it copies the arrays as they stand; before computeTangentFrames, the
    // tangent buffers would get storage without data.
    createBuffers(object);
    return slot;
}

std::string bakedName(const Engine &engine, int slot) {
    const auto &objects = engine.table.objects;
    const cObject *object = objects.at(slot);
    if (!object) return {};
    int earlier = 0;
    // Only lower slots count. With "Door", "DOOR" and "door" in slots 2, 5 and 7, the results are
    // "Door", "DOOR@1" and "door@2". The number is worked out anew on each call, so it follows the
    // slots occupied at that moment.
    for (int i = 0; i < slot; ++i) {
        const cObject *other = objects.at(i);
        earlier += other && strcasecmp(other->name.c_str(), object->name.c_str()) == 0;
    }
    return earlier == 0 ? object->name : object->name + "@" + std::to_string(earlier);
}

// Returns 1 for an empty slot too; the script command checks the slot range before it calls this.
int deleteObject(Engine &engine, int slot) {
    auto &objects = engine.table.objects;
    if (cObject *object = objects.at(slot)) object->active = false;
    objects.remove(slot);
    return 1;
}

void setMaterialTextures(cObject &object, FaceSet &set, const std::string &baseName) {
    // Every role is cleared first, so a refused name leaves no texture from an earlier call, and
    // the normalMap tests below start from 0.
    set.baseTexture = set.normalMap = set.specularMap = 0;
    set.bumpTexture = set.bumpInverse = set.envTexture = set.lightMap = 0;
    set.transparent = false;
    if (!isDataFileName(baseName)) return;

    Engine &e = *object.engine;
    set.baseTexture = loadTexture(e, baseName, GL_CLAMP_TO_EDGE);
    // The index is checked against the table size before the entry is read. Four channels mean an
    // alpha channel, which moves the set to the transparent pass.
    if (set.baseTexture > 0 && set.baseTexture < textureTableSize && e.textures[set.baseTexture].channels == 4) {
        set.transparent = true;
        object.hasTransparency = true;
    }
    if (e.lightMaps) set.lightMap = loadTexture(e, baseName + "_LITE", GL_CLAMP_TO_EDGE);
    if (e.envMapping) set.envTexture = loadTexture(e, baseName + "_ENV", GL_CLAMP_TO_EDGE);
    if (e.dot3Specular) {
        set.normalMap = loadTexture(e, baseName + "_NORMAL", GL_CLAMP_TO_EDGE);
        // Without a normal map the specular map takes its place; specularMap then holds the same
        // index, which tells the two cases apart.
        if (set.normalMap == 0) {
            set.normalMap = loadTexture(e, baseName + "_SPECULAR", GL_CLAMP_TO_EDGE);
            set.specularMap = set.normalMap;
        }
        if (set.normalMap != 0) object.usesNormalMaps = true;
    }
    // Emboss bump is the fallback for a set that got neither a normal nor a specular map.
    if (e.embossBump && set.normalMap == 0) {
        set.bumpTexture = static_cast<int16_t>(loadBumpPair(e, baseName + "_BUMP"));
        // The pair occupies neighbouring table entries: a bumpTexture of 40 gives a bumpInverse of
        // 41.
        if (set.bumpTexture != 0) set.bumpInverse = static_cast<int16_t>(set.bumpTexture + 1);
    }
}

// Returns a pointer to member, not a value, so a caller can pick the role once and write that
// field in many face sets.
int16_t FaceSet::*textureRoleField(int role) {
    switch (role) {
    case 1: return &FaceSet::envTexture;
    case 2: return &FaceSet::lightMap;
    case 3: return &FaceSet::bumpTexture;
    case 4: return &FaceSet::normalMap;
    default: return &FaceSet::baseTexture;
    }
}

void completeGroup(MeshGroup &group) {
    const size_t vertexCount = group.positions.size();
    group.vertexCount = static_cast<int32_t>(vertexCount);
    group.texCoords.resize(vertexCount);
    group.texCoordCount = group.vertexCount;
    group.normals.resize(vertexCount);
    group.faceSetCount = static_cast<int32_t>(group.faceSets.size());
    for (FaceSet &set : group.faceSets) {
        // Whole triangles only: 10 indices count as 3 triangles.
        set.triangleCount = static_cast<int32_t>(set.allIndices.size() / 3);
        set.drawIndices = set.allIndices;
        set.drawCount = set.triangleCount;
        // Makes room for one normal per triangle; none is computed here.
        set.faceNormals.resize(set.allIndices.size() / 3);
    }
}

void setDefaultMaterial(FaceSet &set) {
    std::fill_n(set.ambient, 4, 1.0f);
    for (float *colour : {set.diffuse, set.specular}) {
        std::fill_n(colour, 3, 0.0f);
        colour[3] = 1;
    }
}

// Replaces the groups without deleting GL buffers, so use it before createBuffers. groupCount is
// stored separately and must follow the vector's size.
void installGroups(cObject &object, std::vector<MeshGroup> &&groups) {
    object.groups = std::move(groups);
    object.groupCount = static_cast<int32_t>(object.groups.size());
}

void loadFaceSetTextures(cObject &object) {
    for (MeshGroup &group : object.groups) {
        for (FaceSet &set : group.faceSets) {
            if (!set.textureName.empty()) setMaterialTextures(object, set, set.textureName);
        }
    }
}

}  // namespace tessary
