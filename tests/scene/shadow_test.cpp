// Shadow neighbours against a direct search over every pair of triangles, the shadow and CSG
// records made by the generic commands, and the stencil check. No GL context needed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "command_helper.h"
#include "core/engine.h"
#include "core/gl_context.h"
#include "scene/csg.h"
#include "scene/light.h"
#include "scene/max3ds_reader.h"
#include "scene/mesh_builders.h"
#include "scene/obj_reader.h"
#include "scene/shadow.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

bool samePosition(const Vec3 &a, const Vec3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The neighbour rule read literally: every pair of triangles k < m, every edge o of k and w
// of m; a match records m across o and k across w, later matches overwriting earlier ones.
std::vector<int32_t> pairwiseNeighbours(const MeshGroup &group, const FaceSet &set) {
    const int triangles = set.triangleCount;
    auto corner = [&](int t, int c) -> const Vec3 & { return group.positions[set.allIndices[3 * t + c % 3]]; };
    std::vector<int32_t> result(3 * triangles, -1);
    for (int k = 0; k < triangles; ++k)
        for (int m = k + 1; m < triangles; ++m)
            for (int o = 0; o < 3; ++o)
                for (int w = 0; w < 3; ++w)
                    if (samePosition(corner(k, o), corner(m, w + 1)) && samePosition(corner(k, o + 1), corner(m, w))) {
                        result[3 * k + o] = m;
                        result[3 * m + w] = k;
                    }
    return result;
}

std::vector<int32_t> edgeNeighbours(const FaceSet &set) {
    std::vector<int32_t> result;
    for (int t = 0; t < set.triangleCount; ++t)
        for (int e = 0; e < 3; ++e) result.push_back(set.neighbours[4 * t + e]);
    return result;
}

// Vertices drawn from a few positions, so that positions repeat under different indices,
// edges are shared by many triangles in both directions and triangles degenerate; -0 and 0
// stand for one position, a NaN position for none.
MeshGroup randomGroup(std::mt19937 &random) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 pool[] = {{0, 0, 0}, {-0.0f, 0, -0.0f}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {nan, 0, 0}};
    std::uniform_int_distribution<int> pick(0, std::size(pool) - 1);
    std::vector<Vec3> positions(8);
    for (Vec3 &p : positions) p = pool[pick(random)];
    std::uniform_int_distribution<int> vertex(0, 7);
    std::vector<uint16_t> indices(3 * 30);
    for (uint16_t &i : indices) i = uint16_t(vertex(random));
    // Two face sets: triangles of different sets are never neighbours.
    MeshGroup group = makeGroup(positions, {indices.begin(), indices.begin() + 45});
    FaceSet second = group.faceSets[0];
    second.allIndices.assign(indices.begin() + 45, indices.end());
    group.faceSets.push_back(second);
    completeGroup(group);
    return group;
}

// The groups of a mesh file from Debian's assimp-testmodels (installed by scripts/setup.sh).
std::vector<MeshGroup> modelGroups(const std::string &name) {
    const std::filesystem::path path = std::filesystem::path("/usr/share/assimp/models") / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path << ": scripts/setup.sh installs assimp-testmodels";
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    if (path.extension() == ".obj") {
        ObjMesh mesh;
        parseObj(bytes.data(), bytes.size(), mesh);
        return std::move(mesh.groups);
    }
    std::vector<MeshGroup> groups;
    parse3ds(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), groups);
    return groups;
}

}  // namespace

TEST(ShadowNeighbours, MatchTheSearchOverEveryPairOfTriangles) {
    std::mt19937 random(14);
    for (int round = 0; round < 300; ++round) {
        MeshGroup group = randomGroup(random);
        buildNeighbours(group);
        for (const FaceSet &set : group.faceSets) {
            ASSERT_EQ(set.neighbours.size(), 4 * size_t(set.triangleCount));
            ASSERT_EQ(edgeNeighbours(set), pairwiseNeighbours(group, set)) << "round " << round;
        }
    }
}

// Meshes other programs wrote: many groups and face sets, seams where vertices are split for
// texture coordinates, open borders.
TEST(ShadowNeighbours, MatchTheSearchOnMeshFilesOtherProgramsWrote) {
    for (const char *name : {"OBJ/spider.obj", "OBJ/WusonOBJ.obj", "3DS/fels.3ds", "3DS/test1.3ds"}) {
        std::vector<MeshGroup> groups = modelGroups(name);
        ASSERT_FALSE(groups.empty()) << name;
        for (MeshGroup &group : groups) {
            buildNeighbours(group);
            for (const FaceSet &set : group.faceSets) EXPECT_EQ(edgeNeighbours(set), pairwiseNeighbours(group, set)) << name;
        }
    }
}

TEST(ShadowNeighbours, OpenBordersAndEdgesSharedByMoreThanTwoTriangles) {
    // Triangles 0 and 1 make a square. Triangles 2 and 3 (the same corners, opposite
    // windings, own copies of the positions) stand on its diagonal: 0 and 3 run it from
    // (1, 1, 0) to the origin, 1 and 2 the other way.
    MeshGroup group = makeGroup({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}},
                                {0, 1, 2, 0, 2, 3, 5, 4, 6, 4, 5, 6});
    buildNeighbours(group);
    const std::vector<int32_t> expected = {
        -1, -1, 2,  // open border edges; across the diagonal the higher of 1 and 2
        3, -1, -1,  // the higher of 0 and 3
        3, 3, 3,    // 2 and 3 are two faces of one sheet
        2, 2, 2,
    };
    EXPECT_EQ(edgeNeighbours(group.faceSets[0]), expected);
}

TEST(ShadowRecords, NewTakesTheMeshOfThePlacementObjectWhenTheSecondNumberIsNegative) {
    Engine e;
    struct Row {
        float placement, mesh;
        int32_t expectedMesh;
    };
    const Row rows[] = {{2, -1, 2}, {2, 3, 3}, {2, 70000, 4464}, {-1, 0, 0}};
    for (const Row &row : rows) {
        const Sent sent = send(e, kindNew, "cShadow", {row.placement, row.mesh});
        const cShadow *shadow = e.table.shadows.at(sent.result);
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->placementObject, int(row.placement));
        EXPECT_EQ(shadow->meshObject, row.expectedMesh) << row.mesh;
        EXPECT_FALSE(shadow->active);
        EXPECT_EQ(shadow->displayList, 0u);
    }
    EXPECT_EQ(e.table.shadows.count, 4);
}

TEST(ShadowRecords, ActiveNeedsAnOccupiedMeshObjectAndALight) {
    Engine e;
    e.table.objects.create(e);
    e.table.objects.create(e);
    e.table.objects.remove(1);  // the count stays 2 with slot 1 empty
    const int shadow = send(e, kindNew, "cShadow", {0, -1}).result;
    auto activeAfter = [&](float mesh) {
        send(e, 13, "defobj", {float(shadow), 0, mesh});
        send(e, 13, "active", {float(shadow)});
        return send(e, kindStatus, "cShadow", {float(shadow)}).result;
    };
    EXPECT_EQ(activeAfter(0), 0) << "no light yet";
    e.table.lights.create();
    EXPECT_EQ(activeAfter(1), 0) << "empty slot below the count";
    EXPECT_EQ(activeAfter(2), 0) << "at the count";
    EXPECT_EQ(activeAfter(0), 1);
    EXPECT_FALSE(send(e, 13, "shade", {float(shadow)}).recognised);
    EXPECT_TRUE(send(e, 13, "shade", {150}).recognised) << "an empty slot takes any name";
    EXPECT_TRUE(send(e, 13, "color", {-5}).recognised) << "a number outside the range";
}

TEST(CsgRecords, OperandsAreMarkedWhileTheCombinationLives) {
    Engine e;
    for (int i = 0; i < 3; ++i) e.table.objects.create(e);
    const int csg = send(e, kindNew, "cCSG", {0, 1}).result;
    ASSERT_EQ(csg, 0);
    const cObject &a = *e.table.objects.at(0), &b = *e.table.objects.at(1);
    EXPECT_FALSE(a.csgOperand);
    EXPECT_TRUE(e.table.csgs.at(csg)->intersect);

    send(e, 14, "object2", {0, 5});
    send(e, 14, "active", {0});
    EXPECT_EQ(send(e, kindStatus, "cCSG", {0}).result, 0) << "operand beyond the object count";
    send(e, 14, "settings", {0, -1, 1, 0});
    send(e, 14, "active", {0});
    EXPECT_EQ(send(e, kindStatus, "cCSG", {0}).result, 0) << "negative first operand";
    send(e, 14, "settings", {0, 0, 1, 0});
    EXPECT_FALSE(e.table.csgs.at(csg)->intersect);
    send(e, 14, "active", {0});
    EXPECT_EQ(send(e, kindStatus, "cCSG", {0}).result, 1);
    EXPECT_TRUE(a.csgOperand && b.csgOperand);
    EXPECT_FALSE(e.table.objects.at(2)->csgOperand);

    EXPECT_EQ(send(e, kindDelete, "cCSG", {0}).result, 1);
    EXPECT_FALSE(a.csgOperand || b.csgOperand);
    EXPECT_EQ(e.table.csgs.at(0), nullptr);
}

TEST(CsgRecords, ActiveRefusesAnEmptyOperandSlot) {
    Engine e;
    for (int i = 0; i < 3; ++i) e.table.objects.create(e);
    e.table.objects.remove(1);
    send(e, kindNew, "cCSG", {0, 1});
    send(e, 14, "active", {0});
    EXPECT_EQ(send(e, kindStatus, "cCSG", {0}).result, 0);
    EXPECT_FALSE(e.table.objects.at(0)->csgOperand);
}

TEST(StencilBuffer, FewerThanEightBitsSwitchShadowsOffAndSaySo) {
    Engine e;
    ::testing::internal::CaptureStderr();
    checkStencilBuffer(e, 8);
    EXPECT_TRUE(e.stencilBuffer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    checkStencilBuffer(e, 0);
    EXPECT_FALSE(e.stencilBuffer);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("shadows and CSG are not drawn"), std::string::npos);
}
