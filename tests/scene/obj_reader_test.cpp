// The OBJ reader: line scanning, group breaks, rebasing, what is skipped, what is cut.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine.h"
#include "scene/obj_reader.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

const std::string threeVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Per group: its vertex count and its triangles' indices.
struct GroupShape {
    size_t vertices;
    std::vector<uint16_t> indices;
    bool operator==(const GroupShape &) const = default;
};

std::vector<GroupShape> shapesOf(const std::vector<MeshGroup> &groups) {
    std::vector<GroupShape> shapes;
    for (const MeshGroup &g : groups) shapes.push_back({g.positions.size(), g.faceSets.at(0).allIndices});
    return shapes;
}

std::string shapeText(const std::vector<GroupShape> &shapes) {
    std::string text;
    for (const GroupShape &s : shapes) {
        text += "[" + std::to_string(s.vertices) + " vertices:";
        for (uint16_t i : s.indices) text += " " + std::to_string(i);
        text += "] ";
    }
    return text;
}

std::vector<MeshGroup> parse(const std::string &text) {
    std::vector<MeshGroup> groups;
    parseObj(text.data(), text.size(), groups);
    return groups;
}

}  // namespace

TEST(ObjReader, GroupsAndFaces) {
    const std::string longComment = "#" + std::string(99, 'x') + "v 9 9 9 f 1 2 3 " + std::string(60, 'x') + "\n";
    struct Case {
        const char *what;
        std::string text;
        std::vector<GroupShape> groups;
    } cases[] = {
        {"empty file: one empty group", "", {{0, {}}}},
        {"a quad gives its first triangle", threeVertices + "v 1 1 0\nf 1 2 3 4\n", {{4, {0, 1, 2}}}},
        {"v-f-v-f gives two groups, the second rebased",
         threeVertices + "v 1 1 0\nf 1 2 3\nf 2 4 3\n" + threeVertices + "f 5 6 7\n",
         {{4, {0, 1, 2, 1, 3, 2}}, {3, {0, 1, 2}}}},
        {"all vertices first, then all faces: one group", threeVertices + threeVertices + "f 1 2 3\nf 4 5 6\n",
         {{6, {0, 1, 2, 3, 4, 5}}}},
        {"a group whose first face starts at vertex 5 is rebased to it",
         "v 0 0 0\nv 0 0 0\nv 0 0 0\nv 0 0 0\n" + threeVertices + "f 5 6 7\nf 7 6 5\n", {{7, {0, 1, 2, 2, 1, 0}}}},
        {"v/vt faces parse", threeVertices + "vt 0 0\nf 1/1 2/2 3/3\n", {{3, {0, 1, 2}}}},
        {"v/vt/vn faces parse their first numbers only", threeVertices + "vt 0 0\nf 1/1/1 2/2/2 3/3/3\n", {{3, {}}}},
        {"v//vn faces parse their first number only", threeVertices + "f 1//1 2//2 3//3\n", {{3, {}}}},
        {"a normal line after faces breaks the group", threeVertices + "f 1 2 3\nvn 0 0 1\n" + threeVertices + "f 4 5 6\n",
         {{3, {0, 1, 2}}, {3, {0, 1, 2}}}},
        {"comments and other statements are skipped",
         "# comment\nmtllib a.mtl\no thing\ng part\ns 1\nusemtl stone\nvn 0 0 1\n" + threeVertices + "f 1 2 3\n",
         {{3, {0, 1, 2}}}},
        {"v with a tab is skipped", "v\t5 5 5\n" + threeVertices + "f 1 2 3\n", {{3, {0, 1, 2}}}},
        {"a line longer than 99 characters is skipped whole", longComment + threeVertices + "f 1 2 3\n",
         {{3, {0, 1, 2}}}},
        {"faces outside the group are dropped", threeVertices + "f 1 2 3\nf 1 2 4\nf 3 2 1\n",
         {{3, {0, 1, 2, 2, 1, 0}}}},
        {"a first face numbered from 0 rebases to it; faces then outside are dropped",
         threeVertices + "f 0 1 2\nf -1 0 1\nf 1 2 3\n", {{3, {0, 1, 2}}}},
        {"negative numbers rebase from the first face too",
         threeVertices + "f -3 -2 -1\nf -1 -2 -3\nf 0 1 2\n", {{3, {0, 1, 2, 2, 1, 0}}}},
        {"CR LF and lone CR end lines", "v 0 0 0\r\nv 1 0 0\rv 0 1 0\r\nf 1 2 3\r\n", {{3, {0, 1, 2}}}},
        {"a face without line end at the end of the file", threeVertices + "f 1 3 2", {{3, {0, 2, 1}}}},
    };
    for (const Case &c : cases) {
        const std::vector<GroupShape> shapes = shapesOf(parse(c.text));
        EXPECT_EQ(shapes, c.groups) << c.what << ": got " << shapeText(shapes);
    }
}

TEST(ObjReader, NumbersParseTheWayScanfReadsThemWithinTheLine) {
    struct Case {
        const char *line;
        Vec3 position;
    } cases[] = {
        {"v 1.5 -2 3e2", {1.5f, -2, 300}},
        {"v  +1\t 2   .5 trailing words", {1, 2, 0.5f}},
        {"v 1 x 3", {1, 0, 0}},
        {"v 1 2", {1, 2, 0}},
        {"v 1e60 1e-60 -1e60", {INFINITY, 0, -INFINITY}},
    };
    for (const Case &c : cases) {
        // The next line must stay a line of its own: a short vertex line reads no further.
        const std::vector<MeshGroup> groups = parse(std::string(c.line) + "\nv 7 8 9\n");
        ASSERT_EQ(groups.at(0).positions.size(), 2u) << c.line;
        const Vec3 p = groups[0].positions[0];
        EXPECT_EQ(p.x, c.position.x) << c.line;
        EXPECT_EQ(p.y, c.position.y) << c.line;
        EXPECT_EQ(p.z, c.position.z) << c.line;
    }
}

TEST(ObjReader, TextureCoordinatesBelongToVerticesInFileOrderAndArePadded) {
    const auto groups = parse(threeVertices + "vt 0.25 0.5\nvt 1 0.75\nf 1/1 2/2 3/1\n");
    const MeshGroup &g = groups.at(0);
    ASSERT_EQ(g.texCoordCount, 3);
    EXPECT_EQ(g.texCoords[0].s, 0.25f);
    EXPECT_EQ(g.texCoords[1].t, 0.75f);
    EXPECT_EQ(g.texCoords[2].s, 0.0f);
    EXPECT_EQ(g.texCoords[2].t, 0.0f);

    const auto plain = parse(threeVertices + "f 1 2 3\n");
    EXPECT_EQ(plain.at(0).texCoordCount, 3) << "no texture coordinates: zero pairs, one per vertex";
}

TEST(ObjReader, DefaultMaterialIsAmbientWhiteDiffuseAndSpecularBlack) {
    const auto groups = parse(threeVertices + "f 1 2 3\n");
    const FaceSet &set = groups.at(0).faceSets.at(0);
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    EXPECT_TRUE(std::equal(set.ambient, set.ambient + 4, white));
    EXPECT_TRUE(std::equal(set.diffuse, set.diffuse + 4, black));
    EXPECT_TRUE(std::equal(set.specular, set.specular + 4, black));
    EXPECT_EQ(set.drawCount, 1);
    EXPECT_EQ(set.drawIndices, set.allIndices);
    EXPECT_FALSE(set.transparent);
}

TEST(ObjReader, AGroupKeepsAtMost65535Vertices) {
    std::string text;
    for (int i = 0; i < 65540; ++i) text += "v 0 0 0\n";
    text += "f 1 2 3\nf 65535 1 2\nf 65536 1 2\n";
    const auto groups = parse(text);
    const MeshGroup &g = groups.at(0);
    EXPECT_EQ(g.vertexCount, 65535);
    EXPECT_EQ(g.faceSets[0].allIndices, (std::vector<uint16_t>{0, 1, 2, 65534, 0, 1}));
}

// readObj reads the file in blocks: lines that cross a block, and a line longer than a
// block, read as the whole text does.
TEST(ObjReader, FileReadInBlocksMatchesTheWholeText) {
    std::string text = "#" + std::string(300000, '-') + "\n";
    for (int group = 0; group < 3; ++group) {
        for (int i = 0; i < 9000; ++i) text += "v " + std::to_string(i) + ".125 " + std::to_string(group) + " -7.5\n";
        for (int i = 1; i + 2 <= 9000; ++i) {
            const int base = group * 9000;
            text += "f " + std::to_string(base + i) + " " + std::to_string(base + i + 1) + " " +
                    std::to_string(base + i + 2) + "\n";
        }
    }
    TempFolder data;
    data.write("big.obj", text);
    Engine e;
    cObject object(e);
    ASSERT_TRUE(readObj(object, data.path() + "big.obj"));
    const std::vector<MeshGroup> whole = parse(text);
    ASSERT_EQ(shapesOf(object.groups), shapesOf(whole));
    EXPECT_EQ(object.groupCount, 3);
    EXPECT_EQ(object.groups[2].positions[8999].x, 8999.125f);
    EXPECT_EQ(object.groups[1].normals.size(), 9000u) << "normals computed";

    cObject missing(e);
    EXPECT_FALSE(readObj(missing, data.path() + "none.obj"));
    EXPECT_TRUE(missing.groups.empty());
}
