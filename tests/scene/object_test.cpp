// Objects without GL: boxes, the object matrix and world boxes, normals, tangent frames,
// permanent scaling, slots and the load sequence.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "scene/mesh_builders.h"
#include "scene/mesh_file.h"
#include "scene/object.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Builds small meshes by hand on a bare Engine, runs one step of the object code on them and
// compares the stored results with values worked out on paper. The steps depend on each other:
// groups are added first, computeBoxes fills the local boxes, and rebuildMatrix then derives the
// world boxes from them. The slot and load tests go through loadObject and a temporary data folder
// instead, where a name without a mesh file still yields an object, only an empty one.
void expectNear(Vec3 actual, Vec3 expected, const char *what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// The matrix is stored by columns, with the translation in elements 12 to 14. The bottom row is
// taken as 0, 0, 0, 1, so nothing is divided by w.
Vec3 transform(const float m[16], Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// One triangle in the z = 0 plane, counter-clockwise seen from +z, with texture coordinates
// running along x (s) and y (t).
MeshGroup flatTriangle() {
    MeshGroup group = makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    group.texCoords = {{0, 0}, {1, 0}, {0, 1}};
    return group;
}

}  // namespace

TEST(ObjectBoxes, CoordinatesAreTruncatedTowardZero) {
    Engine e;
    cObject object(e);
    // Both 0.9 and -0.9 become 0, so the box has no width in x. In y, 2.7 and -2.7 give 2 and -2;
    // in z, -3.5 and 1.2 give -3 and 1.
    addGroup(object, makeGroup({{0.9f, 2.7f, -3.5f}, {-0.9f, -2.7f, 1.2f}}, {}));
    addGroup(object, makeGroup({}, {}));  // no vertices: adds nothing to the object's box
    computeBoxes(object);

    const CornerBox &box = object.groups[0].localBox;
    expectNear(box.corners[0], {0, 2, 1}, "corner 0: minX, maxY, maxZ");
    expectNear(box.corners[6], {0, -2, -3}, "corner 6: maxX, minY, minZ");
    // An empty box keeps its starting limits, minimum 65535 and maximum -65535. They are the wrong
    // way round, so merging them into another box changes nothing.
    expectNear(object.groups[1].localBox.corners[0], {65535, -65535, -65535}, "empty group");
    for (int i = 0; i < 8; ++i) expectNear(object.localBox.corners[i], box.corners[i], "object box = group 0 box");
}

TEST(ObjectBoxes, AnObjectWithoutGroupsKeepsTheEmptyBox) {
    Engine e;
    cObject object(e);
    computeBoxes(object);
    expectNear(object.localBox.corners[7], {65535, 65535, 65535}, "corner 7: minX, minY, minZ");
}

TEST(ObjectMatrix, TranslationThenRotationsAboutXYZ) {
    Engine e;
    cObject object(e);
    object.position = {1, 2, 3};
    object.rotation = {90, 90, 90};
    rebuildMatrix(object);
    // Rz first, then Ry, then Rx, then the translation: each point worked out by hand.
    expectNear(transform(object.matrix, {1, 0, 0}), {1, 2, 4}, "x axis");
    // Rz takes (0, 1, 0) to (-1, 0, 0), Ry takes that to (0, 0, 1) and Rx to (0, -1, 0); adding
    // (1, 2, 3) gives (1, 1, 3). Another order of rotations would end elsewhere.
    expectNear(transform(object.matrix, {0, 1, 0}), {1, 1, 3}, "y axis");
    expectNear(transform(object.matrix, {0, 0, 1}), {2, 2, 3}, "z axis");
    EXPECT_EQ(object.matrix[15], 1.0f);
}

TEST(ObjectMatrix, WorldBoxesFollowAMove) {
    Engine e;
    cObject object(e);
    addGroup(object, makeGroup({{0, 0, 0}, {1, 1, 1}}, {}));
    // The local boxes must exist before rebuildMatrix, which carries their corners into the world.
    // Here (1, 1, 1) turns to (-1, 1, -1) and moves to (9, 1, -6).
    computeBoxes(object);
    object.position = {10, 0, -5};
    object.rotation = {0, 180, 0};
    rebuildMatrix(object);
    // Corner 1 is (maxX, maxY, maxZ); half a turn about y maps (x, y, z) to (-x, y, -z).
    expectNear(object.worldBox.corners[1], {9, 1, -6}, "object box");
    expectNear(object.groups[0].worldBox.corners[1], {9, 1, -6}, "group box");
}

TEST(ObjectNormals, VertexNormalIsTheMeanOfItsFaceNormals) {
    Engine e;
    cObject object(e);
    // Two triangles at a right angle sharing vertex 0: face normals +z and +x.
    addGroup(object, makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3}));
    computeNormals(object);
    const MeshGroup &group = object.groups[0];
    expectNear(group.faceSets[0].faceNormals[0], {0, 0, 1}, "face 0");
    expectNear(group.faceSets[0].faceNormals[1], {1, 0, 0}, "face 1");
    // The sum of +z and +x divided by two faces has length 0.71, so code using these normals
    // cannot count on unit length.
    expectNear(group.normals[0], {0.5f, 0, 0.5f}, "shared vertex: mean, not normalised");
    expectNear(group.normals[1], {0, 0, 1}, "vertex of face 0 only");
}

TEST(ObjectNormals, ClockwiseFrontFaceFlipsEveryNormal) {
    Engine e;
    cObject object(e);
    addGroup(object, flatTriangle());
    // Set before computeNormals, which takes the sign of the normals from it; the same triangle
    // otherwise gives +z.
    object.frontFace = GL_CW;
    computeNormals(object);
    expectNear(object.groups[0].faceSets[0].faceNormals[0], {0, 0, -1}, "face normal");
    for (const Vec3 &n : object.groups[0].normals) expectNear(n, {0, 0, -1}, "vertex normal");
}

TEST(ObjectNormals, TangentFramesFollowTheTextureAxesOnlyWhenNormalMapsAreUsed) {
    Engine e;
    e.dot3Specular = true;
    cObject object(e);
    addGroup(object, flatTriangle());
    computeNormals(object);
    EXPECT_TRUE(object.groups[0].tangents.empty()) << "no normal maps: no tangent frames";

    // dot3Specular was already on for the first call, so this flag alone makes the difference.
    object.usesNormalMaps = true;
    computeNormals(object);
    for (int k = 0; k < 3; ++k) {
        expectNear(object.groups[0].tangents[k], {1, 0, 0}, "tangent along s");
        expectNear(object.groups[0].binormals[k], {0, 1, 0}, "binormal along t");
    }
}

TEST(ObjectScale, ScalingTwiceByTwoMakesTheMeshFourTimesAsLarge) {
    Engine e;
    cObject object(e);
    addGroup(object, makeGroup({{1, 2, 3}, {-1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    // Cleared so that the last check can tell that scaleMesh sets it.
    object.update = false;
    // The factors change the stored vertices, so they multiply up: (1, 2, 3) becomes (2, 4, 6) and
    // then (4, 8, 12). The box follows without a separate computeBoxes call.
    scaleMesh(object, 2, 2, 2);
    scaleMesh(object, 2, 2, 2);
    expectNear(object.groups[0].positions[0], {4, 8, 12}, "positions");
    expectNear(object.localBox.corners[1], {4, 8, 12}, "box");
    EXPECT_TRUE(object.update);
}

TEST(ObjectSlots, DeletingKeepsTheCountAtTheHighestOccupiedSlotOrUnchanged) {
    TempFolder data;
    Engine e;
    e.dataFolder = data.path();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(loadObject(e, "missing"), i) << "a missing mesh still takes its slot";
    auto &objects = e.table.objects;
    EXPECT_TRUE(objects.at(3)->groups.empty());

    for (int i = 6; i <= 8; ++i) deleteObject(e, i);
    EXPECT_EQ(deleteObject(e, 5), 1);
    EXPECT_EQ(objects.count, 10) << "slot 9 is still occupied";
    // Slots 5 to 8 are already free, so the highest occupied slot is now 4 and the count drops
    // from 10 to 5 at once.
    deleteObject(e, 9);
    EXPECT_EQ(objects.count, 5);
    for (int i = 0; i <= 4; ++i) deleteObject(e, i);
    EXPECT_EQ(objects.count, 5) << "deleting the last occupied slot keeps the count";
    // A new object takes the lowest free slot, not the one at the count.
    EXPECT_EQ(loadObject(e, "missing"), 0);
}

TEST(ObjectSlots, AFullRangeCreatesNothing) {
    TempFolder data;
    Engine e;
    e.dataFolder = data.path();
    // The range holds 199 objects. Empty ones fill it too, so no mesh files are needed.
    for (int i = 0; i < 199; ++i) loadObject(e, "missing");
    EXPECT_EQ(loadObject(e, "missing"), -1);
}

TEST(ObjectLoad, EngineMeshFileWinsOverObjAndAFailedReaderFallsThrough) {
    TempFolder data;
    Engine e;
    e.dataFolder = data.path();
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    data.write("House.obj", triangle);
    data.write("broken.obj", triangle);
    // This file is found first but cannot be read, so the loader has to go on to broken.obj.
    data.write("broken.gfx", "not a mesh file");
    {
        cObject twoGroups(e);
        addGroup(twoGroups, flatTriangle());
        addGroup(twoGroups, flatTriangle());
        std::string path = data.path() + "house.obj";
        ASSERT_TRUE(writeMeshFile(twoGroups, path));
    }
    // The group count tells which reader supplied the mesh: the engine's file has two groups, the
    // OBJ text one.
    struct Case {
        const char *name;
        size_t groups;
    } cases[] = {{"house", 2}, {"broken", 1}};
    for (const Case &c : cases) {
        const int slot = loadObject(e, c.name);
        const cObject &object = *e.table.objects.at(slot);
        EXPECT_EQ(object.groups.size(), c.groups) << c.name;
        EXPECT_EQ(object.name, c.name);
        EXPECT_EQ(object.localBox.corners[1].x, 1.0f) << c.name << ": boxes computed";
        EXPECT_TRUE(object.update);
    }
}

TEST(ObjectTextures, NamesFromMeshFilesStayInsideTheDataFolder) {
    struct Case {
        const char *name;
        bool loads;
    } cases[] = {{"wood", true},        {"wood_2.final", true}, {"", false},        {"maps/wood", false},
                 {"maps\\wood", false}, {"..", false},          {"a..b", false},    {"/etc/passwd", false}};
    // Only the text of the name is tested, so no files are needed. Single dots pass, while either
    // kind of slash or two dots in a row refuse the name, even in the middle as in a..b.
    for (const Case &c : cases) EXPECT_EQ(isDataFileName(c.name), c.loads) << c.name;
}
