// cObject: a mesh object of the scene, its mesh groups and face sets, placement, derived
// data (boxes, normals, tangent frames) and GPU buffers.
// Main thread. Objects are owned by the object table's cObject range (slots 0..198); each
// owns its groups, face sets and GL buffers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gl.h"
#include "core/types.h"

namespace tessary {

struct Engine;

// Eight corners: 0 (minX, maxY, maxZ), 1 (maxX, maxY, maxZ), 2 (maxX, minY, maxZ),
// 3 (minX, minY, maxZ), then 4..7 the same on the minZ face.
struct CornerBox {
    std::array<Vec3, 8> corners{};
};

struct TexCoord {
    float s = 0, t = 0;
};

// The triangles of one material within a group.
struct FaceSet {
    std::vector<uint16_t> allIndices;   // 3 vertex indices of the group per triangle
    std::vector<uint16_t> drawIndices;  // the triangles drawn; the first drawCount are valid
    std::vector<Vec3> faceNormals;      // one unit normal per triangle
    int32_t triangleCount = 0;          // triangles in allIndices
    int32_t drawCount = 0;              // triangles in drawIndices
    float ambient[4] = {};              // material colours, RGBA
    float diffuse[4] = {};              // alpha: the set's opacity
    float specular[4] = {};
    int16_t baseTexture = 0;            // texture indices, 0 none
    int16_t bumpTexture = 0;            // emboss height map
    int16_t bumpInverse = 0;            // emboss inverse height map (bumpTexture + 1)
    int16_t normalMap = 0;              // normal map, or specular map when no normal map exists
    int16_t specularMap = 0;            // set only together with normalMap, same index
    int16_t envTexture = 0;             // environment (sphere) map
    int16_t lightMap = 0;
    bool transparent = false;           // drawn in the transparent pass
    std::vector<int32_t> lightMapCorners;  // s, t, r, q per triangle corner (12 per triangle), or empty
    GLuint indexBuffer = 0;             // element buffer holding drawIndices
    // Four per triangle, made on a shadow's first use: the triangle of this set across edges
    // 0..2 (edge e runs from corner e to corner (e + 1) mod 3), -1 none; then whether the
    // triangle faces the light during a shadow volume build.
    std::vector<int32_t> neighbours;
    // Base texture name read from a mesh file (empty: none). The engine mesh writer falls
    // back to it when no texture of that name could be loaded, so a rewrite keeps the name.
    std::string textureName;
    // The light-map baker's mark: 0 when no baker holds the set; otherwise its baseTexture and
    // lightMap roles are exchanged, and 1..254 is the number of its light map in the last bake.
    int16_t bakeNumber = 0;
    // While a bake draws the set in its sample views: a buffer of its triangle corners with
    // their vertices and light-map places, made for the bake (object_render.h); else 0.
    GLuint cornerBuffer = 0;
};

// One object of the source file.
struct MeshGroup {
    std::vector<Vec3> positions;      // vertex positions, mesh coordinates
    std::vector<TexCoord> texCoords;  // one pair per vertex, same index as the position
    std::vector<FaceSet> faceSets;
    std::vector<Vec3> normals;        // vertex normals
    std::vector<Vec3> tangents;       // empty until tangent frames are computed
    std::vector<Vec3> binormals;      // empty until tangent frames are computed
    int32_t vertexCount = 0;
    int32_t texCoordCount = 0;
    int32_t faceSetCount = 0;
    CornerBox localBox;               // mesh coordinates
    CornerBox worldBox;               // localBox through the object matrix
    int16_t visible = 0;              // result of the last visibility test
    int32_t blendMode = 0;            // 0..7 ("tmode")
    char name[12] = {};               // NUL-terminated
    GLuint buffers[5] = {};           // positions, normals, texCoords, tangents, binormals
};

struct cObject {
    explicit cObject(Engine &owner);
    ~cObject();  // releases the GPU buffers and programs
    cObject(const cObject &) = delete;
    cObject &operator=(const cObject &) = delete;

    Vec3 scale{1, 1, 1};          // draw-time scale, applied only when useScale is set
    Vec3 position;                // translation; the script's z negated
    Vec3 rotation;                // degrees about x, y, z; the script's z negated
    float matrix[16];             // column-major, from position and rotation
    int32_t groupCount = 0;
    std::vector<MeshGroup> groups;
    int32_t primitive;            // GL_TRIANGLES, or GL_LINES
    float specularBias[4] = {0.75f, 0.75f, 0.75f, 1};  // constant colour of the specular pass
    bool active = false;          // drawn, pickable and collidable only when set
    Engine *engine;               // owner
    bool useScale = false;
    int32_t vertexProgram = -1;   // ARB vertex program bound while drawing, -1 none
    int32_t fragmentProgram = -1;
    bool cullTest = true;         // per-frame frustum and back-face culling
    bool depthWrite = true;
    bool alphaTest = false;       // alpha test against the engine's alphaRef
    bool unlit = true;            // lighting off for this object
    bool envAdd = true;           // environment map added (else modulated)
    bool lightMapModulate = false;  // light map modulated (else added when a base texture exists)
    bool fogged = true;
    bool smoothShading = true;
    int16_t visible = 0;          // result of the last visibility test
    bool hasTransparency = false;  // drawn again in the transparent pass
    bool usesNormalMaps = false;  // tangent frames are computed
    bool csgOperand = false;      // skipped in the opaque pass
    int16_t fixedMode = 0;        // 0 world; 1 or negative camera-centred; 2 or more eye-fixed
    int32_t cubeMap = 0;          // texture index of the object's own cube map
    int32_t frontFace = GL_CCW;   // GL_CCW, GL_CW, or 2 = face culling off
    int32_t border = 0;
    CornerBox localBox;           // mesh coordinates
    CornerBox worldBox;           // localBox through matrix
    bool update = true;           // changed since the last frame
    float bumpLevel = 0.008f;     // emboss bump offset scale
    std::string name;             // the name the object was loaded by
    int32_t lightMapAngle = 120;  // degrees: vertical field of view of the baker's sample views
    int32_t lightMapDepth = 1;    // the baker's subdivision levels per triangle
};

constexpr int maxGroupVertices = 65535;  // indices are 16-bit

// Creates an object in the first empty slot 0..198 and loads its mesh by name; the slot,
// also when no mesh could be read, or -1 when every slot is taken.
int loadObject(Engine &engine, const std::string &name);
// Frees object slot i and updates the count. Returns 1.
int deleteObject(Engine &engine, int slot);
// The name of the files baked for the object in slot i, which its load looks for first: the
// object's name when no lower slot holds an object of that name (letter case aside), else
// "NAME@K", K counting those objects. Two objects loaded from one mesh file so keep their own
// light maps, and a script that loads its objects in the same order finds them again.
std::string bakedName(const Engine &engine, int slot);

void rebuildMatrix(cObject &object);
// A world point in the object's mesh coordinates: the transposed rotation of the matrix
// applied to the point's offset from the object's origin.
Vec3 worldToObject(const cObject &object, const Vec3 &point);
// Pushes the modelview matrix and applies the object's placement; the caller pops.
void pushTransform(const cObject &object);
void computeBoxes(cObject &object);
void computeNormals(cObject &object);
void computeTangentFrames(cObject &object);
void createBuffers(cObject &object);
// Mode 0 all buffers, 1 positions and normals, 4 element buffers; others nothing.
void refreshBuffers(cObject &object, int mode);
// Re-fills the position and normal buffers of one group: the step of a surface that
// animates that group alone.
void refreshGroupVertexBuffers(MeshGroup &group);
// Re-fills the group's texture-coordinate buffer (texture scrolling).
void refreshTexCoordBuffer(MeshGroup &group);
void deleteBuffers(cObject &object);
void scaleMesh(cObject &object, float sx, float sy, float sz);
// Assigns a face set's textures from a base name. A name that is empty or not a plain
// name inside the data folder (a path separator or "..") assigns none.
void setMaterialTextures(cObject &object, FaceSet &faceSet, const std::string &baseName);
// The face-set texture of a role: 1 environment, 2 light map, 3 bump, 4 normal map, any
// other value the base texture.
int16_t FaceSet::*textureRoleField(int role);

// For the mesh readers.
// Names read from mesh files load only from inside the data folder: false for an empty name
// and for one holding a path separator or "..".
bool isDataFileName(const std::string &name);
// Fills what every reader leaves after its own data: the counts from the arrays, texture
// coordinates padded with zeros or cut to one pair per vertex, normal arrays sized, every
// face set's drawIndices a copy of allIndices.
void completeGroup(MeshGroup &group);
// The colours of a face set without a material: ambient white, diffuse and specular black,
// opaque; the script sets real ones.
void setDefaultMaterial(FaceSet &set);
// Hands read groups to the object.
void installGroups(cObject &object, std::vector<MeshGroup> &&groups);
// setMaterialTextures for every face set that names a texture.
void loadFaceSetTextures(cObject &object);

}  // namespace tessary
