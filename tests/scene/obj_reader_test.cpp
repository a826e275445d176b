// The OBJ reader: numbering across the file, face forms, groups, vertex splits, file
// normals, materials, the plain form that loads as it always has, and bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/engine.h"
#include "scene/obj_reader.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Vertex lines for the file numbers from..to; vertex k lies at (k, k * k, 0), so a vertex
// of a group tells which file vertex it came from.
std::string vertices(int from, int to) {
    // The points lie on a parabola, so three different ones never fall on one line and a triangle
    // of them has an area. vertices(4, 6) gives "v 4 16 0", "v 5 25 0" and "v 6 36 0"; a range
    // with from above to gives no text.
    std::string text;
    for (int k = from; k <= to; ++k) text += "v " + std::to_string(k) + " " + std::to_string(k * k) + " 0\n";
    return text;
}

// Per group: its vertex count and its triangles' corners as file vertex numbers, face set
// after face set.
struct GroupShape {
    // The size of the group's position list, which also counts vertices no face uses: six "v"
    // lines before a face 1 2 3 give 6 here and three corners.
    size_t vertices;
    std::vector<int> corners;
    bool operator==(const GroupShape &) const = default;
};

// Reads a corner's file number back from the x of the position its index selects, so it only works
// on meshes whose x values are the vertex numbers or otherwise known to the test. The borders
// between face sets are lost, since their corners are joined in one list.
std::vector<GroupShape> shapesOf(const std::vector<MeshGroup> &groups) {
    std::vector<GroupShape> shapes;
    for (const MeshGroup &g : groups) {
        GroupShape shape{g.positions.size(), {}};
        for (const FaceSet &set : g.faceSets) {
            // at() throws on an index past the group's positions, so a wrong index fails the test
            // instead of reading beyond the vector.
            for (uint16_t i : set.allIndices) shape.corners.push_back(static_cast<int>(g.positions.at(i).x));
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// Turns the shapes into one line for the failure message, for example "[3 vertices: 1 2 3] ",
// because gtest cannot print a GroupShape in readable form by itself.
std::string shapeText(const std::vector<GroupShape> &shapes) {
    std::string text;
    for (const GroupShape &s : shapes) {
        text += "[" + std::to_string(s.vertices) + " vertices:";
        for (int i : s.corners) text += " " + std::to_string(i);
        text += "] ";
    }
    return text;
}

// Passes the pointer and length of the text to the reader's own parseObj, so the length sets the
// end of the input. Nothing here reads a library or applies materials; tests that need them take
// those steps themselves or go through readObj.
ObjMesh parseObj(const std::string &text) {
    ObjMesh mesh;
    parseObj(text.data(), text.size(), mesh);
    return mesh;
}

// Copies the four values into a vector so that EXPECT_EQ compares the numbers; two arrays passed
// directly would be compared as pointers.
std::vector<float> colour(const float rgba[4]) { return {rgba[0], rgba[1], rgba[2], rgba[3]}; }

// The colours expected of a face set no material applies to: white is its ambient colour, black
// its diffuse and specular colour. Both are opaque.
const std::vector<float> white = {1, 1, 1, 1}, black = {0, 0, 0, 1};

}  // namespace

// A group holds its own "v" lines plus a copy of each foreign vertex its faces use. After six
// vertices "f -1 -2 -6" means 6, 5 and 1; the second group owns 4 to 6 and takes in vertex 1,
// which makes four. With all six lines before "g a", group a owns six, and group b gets just the
// 6, 5, 4 and 1 it draws. The very long face line ends in a second 3, so it is the quad 1 2 3 3
// and fans into 1 2 3 and 1 3 3.
TEST(ObjReader, GroupsAndFaces) {
    struct Case {
        const char *what;
        std::string text;
        std::vector<GroupShape> groups;
    } cases[] = {
        {"empty file: one empty group", "", {{0, {}}}},
        {"a first face that does not start at vertex 1", vertices(1, 3) + "f 2 3 1\n", {{3, {2, 3, 1}}}},
        {"a quad is a fan of two triangles", vertices(1, 4) + "f 4 3 2 1\n", {{4, {4, 3, 2, 4, 2, 1}}}},
        {"a pentagon is a fan of three", vertices(1, 5) + "f 1 2 3 4 5\n", {{5, {1, 2, 3, 1, 3, 4, 1, 4, 5}}}},
        {"numbers count across the file", vertices(1, 3) + "f 1 2 3\n" + vertices(4, 6) + "f 4 5 6\n",
         {{3, {1, 2, 3}}, {3, {4, 5, 6}}}},
        {"a group whose first face starts at vertex 5 draws vertex 5", vertices(1, 7) + "f 5 6 7\nf 7 6 5\n",
         {{7, {5, 6, 7, 7, 6, 5}}}},
        {"negative numbers count back from the last line read; other groups' vertices join the group",
         vertices(1, 3) + "f -3 -2 -1\n" + vertices(4, 6) + "f -1 -2 -6\n", {{3, {1, 2, 3}}, {4, {6, 5, 1}}}},
        {"vertices first, then groups: each group gets the vertices it uses",
         vertices(1, 6) + "g a\nf 1 2 3\ng b\nf 6 5 4\nf 4 5 1\n", {{6, {1, 2, 3}}, {4, {6, 5, 4, 4, 5, 1}}}},
        {"o and g start a group only once the group has faces",
         "o a\n" + vertices(1, 3) + "g b\no c\nf 1 2 3\ng d\ng e\nf 3 2 1\n", {{3, {1, 2, 3}}, {3, {3, 2, 1}}}},
        {"a group statement at the end adds no empty group", vertices(1, 3) + "f 1 2 3\ng end\n", {{3, {1, 2, 3}}}},
        {"a vertex line after faces starts a group", vertices(1, 3) + "f 1 2 3\nvn 0 0 1\n" + vertices(4, 6) + "f 4 5 6\n",
         {{3, {1, 2, 3}}, {3, {4, 5, 6}}}},
        {"bad faces are dropped: 0, past the end, before the start, malformed, too few corners",
         vertices(1, 3) + "f 0 1 2\nf 1 2 4\nf -4 1 2\nf 1 2 3x\nf 1 2\nf 1.5 2 3\nf 1 2/ 3//\nf 3 2 1\n",
         {{3, {1, 2, 3, 3, 2, 1}}}},  // "2/" and "3//" only leave their other numbers out
        {"texture and normal numbers outside their lists are ignored", vertices(1, 3) + "vt 0 0\nf 1/1/9 2/5 3/0\n",
         {{3, {1, 2, 3}}}},
        {"a word that is no number ends the corners", vertices(1, 4) + "f 1 2 3 # four\nf 4 3 2 smooth\n",
         {{4, {1, 2, 3, 4, 3, 2}}}},
        {"CR LF, lone CR, leading blanks and tabs", " v 1 1 0\r\n\tv\t2 4 0\rv 3 9 0\r\n  f 1 2 3\r", {{3, {1, 2, 3}}}},
        {"a face without line end at the end of the file", vertices(1, 3) + "f 1 3 2", {{3, {1, 3, 2}}}},
        {"lines of any length", "#" + std::string(300000, 'x') + "\nv 1 1 0 " + std::string(5000, ' ') + "\n" +
                                    vertices(2, 3) + "f 1 2 3" + std::string(70000, ' ') + "3\n",
         {{3, {1, 2, 3, 1, 3, 3}}}},
        {"other statements are skipped", "s 1\nl 1 2\np 1\nvp 0.5\ncstype bezier\nfoo 1 2 3\n" + vertices(1, 3) + "f 1 2 3\n",
         {{3, {1, 2, 3}}}},
    };
    for (const Case &c : cases) {
        // The shapes are kept in a variable because they are needed twice, for the comparison and
        // for the text of a failure.
        const std::vector<GroupShape> shapes = shapesOf(parseObj(c.text).groups);
        EXPECT_EQ(shapes, c.groups) << c.what << ": got " << shapeText(shapes);
    }
}

TEST(ObjReader, EveryFaceFormGivesTheSameTriangle) {
    // Three "vt" lines but one "vn" line: that is why the negative form counts -3, -2, -1 for
    // texture coordinates and uses -1 for the normal at each corner.
    const std::string lists = vertices(1, 3) + "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\n";
    for (const char *face : {"f 1 2 3", "f 1/1 2/2 3/3", "f 1//1 2//1 3//1", "f 1/1/1 2/2/1 3/3/1",
                             "f -3/-3/-1 -2/-2/-1 -1/-1/-1", "f +1/+1 +2/+2 +3/+3"}) {
        const ObjMesh mesh = parseObj(lists + face + "\n");
        EXPECT_EQ(shapesOf(mesh.groups), (std::vector<GroupShape>{{3, {1, 2, 3}}})) << face;
        // Forms without a texture number must give the same coordinate as those with one, so a
        // corner that names none falls back on pairing by order: vertex 3 takes the third "vt",
        // whose s is 1.
        EXPECT_EQ(mesh.groups.at(0).texCoords.at(2).s, 1.0f) << face << ": the third vertex pairs with the third vt";
    }
}

TEST(ObjReader, GroupNamesKeepElevenCharacters) {
    // Each of the three groups is started in another way: the first takes its name before it has
    // any vertex or face, the second begins at "g" because faces came before it, and the third
    // begins at the "v" lines without a name of its own.
    const ObjMesh mesh = parseObj("o Wheel\n" + vertices(1, 3) + "f 1 2 3\ng a_rather_long_name\nf 3 2 1\n" +
                               vertices(4, 6) + "f 4 5 6\n");
    // An ASSERT, because the lines below index the groups directly and must not run with fewer
    // than three.
    ASSERT_EQ(mesh.groups.size(), 3u);
    EXPECT_STREQ(mesh.groups[0].name, "Wheel");
    EXPECT_STREQ(mesh.groups[1].name, "a_rather_lo");
    EXPECT_STREQ(mesh.groups[2].name, "a_rather_lo") << "a group started by vertices keeps the name";
}

TEST(ObjReader, VerticesSplitWhereTextureCoordinatesOrNormalsDiffer) {
    // A square whose second triangle gives its first corner another texture coordinate.
    const ObjMesh textured = parseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt .5 .5\n"
                                   "f 1/1 2/2 3/3\nf 1/5 3/3 4/4\nf 1/1 3/3 4/4\n");
    const MeshGroup &g = textured.groups.at(0);
    ASSERT_EQ(g.vertexCount, 5);
    // The first face claims vertices 0, 1 and 2 with their coordinates. Corner 1/5 finds vertex 0
    // taken with another coordinate, so a copy is appended behind the four own vertices as index
    // 4, while 3/3 matches vertex 2 and 4/4 claims vertex 3. The third face's 1/1 matches vertex 0
    // again and adds nothing.
    EXPECT_EQ(g.faceSets.at(0).allIndices, (std::vector<uint16_t>{0, 1, 2, 4, 2, 3, 0, 2, 3}));
    EXPECT_EQ(g.positions[4].x, 0.0f);
    EXPECT_EQ(g.texCoords[4].s, 0.5f);
    EXPECT_EQ(g.texCoords[3].t, 1.0f);

    // Two faces of a cube's corner: three normals at one position make three vertices.
    const ObjMesh cornered = parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 0 0 -1\nvn 0 -1 0\nvn -1 0 0\n"
                                   "f 1//1 3//1 2//1\nf 1//2 2//2 4//2\nf 1//3 4//3 3//3\n");
    // The second face finds vertices 1 and 2 claimed with another normal and adds two copies, but
    // claims vertex 4, which was still free. The third face has a third normal at 1, 4 and 3 and
    // so adds three more, which makes 4 + 2 + 3 = 9.
    EXPECT_EQ(cornered.groups.at(0).vertexCount, 4 + 2 + 3) << "the first face claims 3 own vertices";
}

TEST(ObjReader, FileNormalsAreUsedWhenEveryCornerHasOne) {
    // A triangle in the xy plane whose file normals point along x.
    const std::string lists = vertices(1, 3) + "vn 2 0 0\n";
    struct Case {
        const char *what;
        std::string faces;
        Vec3 normal;
    } cases[] = {
        {"every corner has a normal: the file's, of unit length", "f 1//1 2//1 3//1\n", {1, 0, 0}},
        {"one corner has none: computed from the faces", "f 1//1 2//1 3//1\nf 1 3 2\nf 1 2 3\n", {0, 0, 1.0f / 3}},
    };
    // In the second case all three faces meet at vertex 0. Two of them wind counter-clockwise and
    // "f 1 3 2" the other way, so their unit normals +z, -z and +z add up to 1, and a third of
    // that is expected. The computed normal is thus an average that is not brought back to unit
    // length. In the first case "vn 2 0 0" has to come out as 1 0 0.
    for (const Case &c : cases) {
        TempFolder data;
        data.write("n.obj", lists + c.faces);
        Engine e;
        e.dataFolder = data.path();
        cObject object(e);
        // Goes through readObj and not parseObj because the finished normals are looked up in the
        // object's groups, where both the file's and the computed ones end up.
        ASSERT_TRUE(readObj(object, data.path() + "n.obj"));
        const Vec3 n = object.groups.at(0).normals.at(0);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6) << c.what;
        EXPECT_NEAR(n.y, c.normal.y, 1e-6) << c.what;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6) << c.what;
    }
}

// Reading stops at the first word that is no number, and the coordinates not reached stay 0: "v 1
// x 3" gives 1 0 0, so the 3 after the x is not used. Values too large for a float become infinite
// with their sign, and values too small become 0.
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
        const ObjMesh mesh = parseObj(std::string(c.line) + "\nv 7 8 9\n");
        // Two positions show that neither line took numbers from the other: if "v 1 2" went on
        // reading past its end, it would swallow part of "v 7 8 9".
        ASSERT_EQ(mesh.groups.at(0).positions.size(), 2u) << c.line;
        const Vec3 p = mesh.groups[0].positions[0];
        // Compared exactly, which also works for the infinite values; a comparison by distance
        // would not, since infinity minus infinity is not a number.
        EXPECT_EQ(p.x, c.position.x) << c.line;
        EXPECT_EQ(p.y, c.position.y) << c.line;
        EXPECT_EQ(p.z, c.position.z) << c.line;
    }
}

// The form the reader always took (positions, texture coordinates paired with vertices by
// their order, triangles, a new group at each vertex line after faces) loads as it always
// has: every vertex of a group in file order, the k-th "vt" of a group with its k-th "v",
// one face set of the colours of a mesh without materials. The demo meshes are of this form.
TEST(ObjReader, FilesOfThePlainFormLoadAsTheyAlwaysHave) {
    // Three groups: fewer "vt" lines than vertices, none (plain faces), more; vertex 5 of
    // each group is used by no face.
    std::string made;
    // The counts per group, set against five vertices each: 4 leaves the fifth vertex without a
    // coordinate, 0 leaves all without, and 6 is one more than can be paired.
    const int texCoordLines[3] = {4, 0, 6};
    for (int group = 0; group < 3; ++group) {
        // The number of vertices in the groups before this one, so that triangle corner k of group
        // 2 is written as file vertex 10 + k.
        const int base = group * 5;
        made += vertices(base + 1, base + 5);
        for (int t = 0; t < texCoordLines[group]; ++t) {
            made += "vt " + std::to_string(base + t) + " " + std::to_string(t) + "\n";
        }
        for (const std::array<int, 3> triangle : {std::array<int, 3>{1, 2, 4}, std::array<int, 3>{4, 3, 2}}) {
            made += "f";
            for (int k = 0; k < 3; ++k) {
                const std::string n = std::to_string(base + triangle[k]);
                // The texture number repeats the vertex number. In group 0 that is the "vt" of the
                // same order. Group 2 writes 11 to 14 while the file has only 4 + 6 = 10 "vt"
                // lines, so those numbers lie outside the list, are ignored, and the pairing by
                // order has to supply the coordinates.
                made += " " + (texCoordLines[group] > 0 ? n + "/" + n : n);
            }
            made += "\n";
        }
    }
    std::vector<std::pair<std::string, std::string>> files = {{"made", made}};
    for (const char *demo : {"ball", "floor", "torus"}) {
        std::ifstream in(std::filesystem::path(TEST_SOURCE_DIR) / "../Data" / (std::string(demo) + ".obj"));
        files.emplace_back(demo, std::string(std::istreambuf_iterator<char>(in), {}));
        // A file that could not be opened reads as empty text, and without this check the
        // comparison below would pass on an empty mesh.
        ASSERT_FALSE(files.back().second.empty()) << demo;
    }

    for (const auto &[name, text] : files) {
        // The old rule, line by line.
        struct Expected {
            std::vector<Vec3> positions;
            std::vector<TexCoord> texCoords;
            std::vector<int> numbers;  // face numbers as written
            int before = 0;            // vertex lines before the group
        };
        // Starts with one group because the reader also returns one for a file without any
        // statement. The last element is the group being filled.
        std::vector<Expected> expected(1);
        int verticesRead = 0;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string keyword;
            words >> keyword;
            // Any keyword that begins with v, such as "vt" or "vn", opens a group once the current
            // one has faces. On a blank line the keyword is empty, and keyword[0] is then the
            // terminating zero, so nothing happens.
            if (keyword[0] == 'v' && !expected.back().numbers.empty()) expected.push_back({{}, {}, {}, verticesRead});
            if (keyword == "v") {
                Vec3 p;
                words >> p.x >> p.y >> p.z;
                expected.back().positions.push_back(p);
                ++verticesRead;
            } else if (keyword == "vt") {
                TexCoord t;
                words >> t.s >> t.t;
                expected.back().texCoords.push_back(t);
            } else if (keyword == "f") {
                // std::stoi stops at the slash, so "6/6" gives 6 and the texture number is left
                // out of the expectation.
                for (std::string corner; words >> corner;) expected.back().numbers.push_back(std::stoi(corner));
            }
        }

        const ObjMesh mesh = parseObj(text);
        ASSERT_EQ(mesh.groups.size(), expected.size()) << name;
        for (size_t g = 0; g < expected.size(); ++g) {
            const MeshGroup &group = mesh.groups[g];
            const Expected &want = expected[g];
            SCOPED_TRACE(name + " group " + std::to_string(g));
            ASSERT_EQ(group.positions.size(), want.positions.size());
            // The coordinate list is as long as the position list whatever the number of "vt"
            // lines: spare lines are dropped and missing ones are filled with a default TexCoord.
            ASSERT_EQ(group.texCoords.size(), want.positions.size());
            for (size_t k = 0; k < want.positions.size(); ++k) {
                EXPECT_EQ(group.positions[k].x, want.positions[k].x);
                EXPECT_EQ(group.positions[k].y, want.positions[k].y);
                EXPECT_EQ(group.positions[k].z, want.positions[k].z);
                const TexCoord t = k < want.texCoords.size() ? want.texCoords[k] : TexCoord{};
                EXPECT_EQ(group.texCoords[k].s, t.s) << k;
                EXPECT_EQ(group.texCoords[k].t, t.t) << k;
            }
            // No statement in these files selects a material, so all faces of a group must share
            // one set.
            ASSERT_EQ(group.faceSets.size(), 1u);
            const FaceSet &set = group.faceSets[0];
            std::vector<uint16_t> indices;
            // From a file number counted from 1 to an index within the group counted from 0: in
            // group 1 of the made file, vertex 9 with 5 vertices before the group gives 9 - 1 - 5
            // = 3.
            for (int n : want.numbers) indices.push_back(static_cast<uint16_t>(n - 1 - want.before));
            EXPECT_EQ(set.allIndices, indices);
            EXPECT_EQ(colour(set.ambient), white);
            EXPECT_EQ(colour(set.diffuse), black);
            EXPECT_EQ(colour(set.specular), black);
            EXPECT_STREQ(group.name, "");
            // fileNormals runs parallel to groups. An empty entry means the normals of that group
            // have to be computed.
            EXPECT_TRUE(mesh.fileNormals[g].empty()) << "normals computed";
        }
    }
}

TEST(ObjReader, MaterialsBecomeFaceSetsOfTheirGroup) {
    const std::string library =
        "newmtl red\nKa 0.1 0 0\nKd 1 0 0\nKs 0.5 0.5 0.5\nd 0.75\nmap_Kd -s 1 1 1 -clamp on C:\\maps\\Brick Wall.PNG\n"
        "newmtl grey\n\tKd 0.5\n\tTr 0.25\n"
        "newmtl unused\nKd 0 1 0\n";
    const std::string obj = "mtllib lib.mtl\n" + vertices(1, 4) +
                            "usemtl red\nf 1 2 3\nusemtl grey\nf 1 3 4\nusemtl red\nf 4 3 2\n"
                            "usemtl missing\nf 2 3 4\ng next\nf 1 2 4\n";
    ObjMesh mesh = parseObj(obj);
    // One slot for each material name the file uses. The parse must come first, since it hands out
    // the numbers in materialNumbers by which the library reader finds the slots; applyMaterials
    // then copies the filled slots into the face sets.
    std::vector<ObjMaterial> materials(mesh.materialNumbers.size());
    readMaterialLibrary(library.data(), library.size(), mesh.materialNumbers, materials);
    applyMaterials(mesh, materials);

    ASSERT_EQ(mesh.groups.size(), 2u);
    const std::vector<FaceSet> &sets = mesh.groups[0].faceSets;
    // Four "usemtl" statements before "g next" but three sets: the second "usemtl red" goes on in
    // the set red already has.
    ASSERT_EQ(sets.size(), 3u) << "red, grey and the unknown one";
    // Faces are therefore ordered by material and not by their place in the file: red's 1 2 3 and
    // 4 3 2 come first, then grey's 1 3 4, then 2 3 4.
    EXPECT_EQ(shapesOf(mesh.groups)[0].corners, (std::vector<int>{1, 2, 3, 4, 3, 2, 1, 3, 4, 2, 3, 4}));
    EXPECT_EQ(colour(sets[0].ambient), (std::vector<float>{0.1f, 0, 0, 0.75f}));
    EXPECT_EQ(colour(sets[0].diffuse), (std::vector<float>{1, 0, 0, 0.75f}));
    EXPECT_EQ(colour(sets[0].specular), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f}));
    EXPECT_EQ(sets[0].textureName, "Brick Wall") << "options, folders and extension dropped";
    // A single number after Kd counts for all three channels, and Tr is the opposite of opacity: 1
    // - 0.25 = 0.75. The opacity becomes the fourth value of each colour of the set.
    EXPECT_EQ(colour(sets[1].diffuse), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.75f})) << "one value for three; Tr";
    EXPECT_EQ(colour(sets[1].ambient), (std::vector<float>{0.2f, 0.2f, 0.2f, 0.75f})) << "Ka not given";
    EXPECT_EQ(sets[1].textureName, "");
    EXPECT_EQ(colour(sets[2].diffuse), black) << "a material no library defines";
    // One entry per face set, counted through all groups: three for the first group and one for
    // "next", which has no "usemtl" and keeps material 2.
    EXPECT_EQ(mesh.setMaterials, (std::vector<int>{0, 1, 2, 2})) << "the material goes on in the next group";
}

// Opacity is clamped after the conversion: "Tr 3" gives 1 - 3 = -2 and so 0, and "d 7" gives 1.
// From "map_Kd" only the last extension is cut, so "wood.grain.jpg" leaves "wood.grain". Options
// take a varying number of values, and the name is what remains behind them.
TEST(ObjReader, MaterialLibraryStatements) {
    struct Case {
        const char *what;
        std::string body;
        std::vector<float> diffuse;  // with the opacity
        std::string texture;
    } cases[] = {
        {"defaults", "", {0.8f, 0.8f, 0.8f, 1}, ""},
        {"Kd spectral and xyz are skipped", "Kd spectral a.rfl\nKd xyz 1 1 1\n", {0.8f, 0.8f, 0.8f, 1}, ""},
        {"values that are not finite are skipped", "Kd nan 0 0\nd nan\n", {0.8f, 0.8f, 0.8f, 1}, ""},
        {"the last statement wins; d with -halo", "Kd 1 0 0\nKd 0 0 1\nTr 0.5\nd -halo 0.25\n", {0, 0, 1, 0.25f}, ""},
        {"opacity is kept within 0 .. 1", "d 7\n", {0.8f, 0.8f, 0.8f, 1}, ""},
        {"Tr beyond 1", "Tr 3\n", {0.8f, 0.8f, 0.8f, 0}, ""},
        {"map_Kd with a relative folder", "map_Kd ../../textures/wood.grain.jpg\n", {0.8f, 0.8f, 0.8f, 1},
         "wood.grain"},
        {"map_Kd of a folder alone", "map_Kd maps/\n", {0.8f, 0.8f, 0.8f, 1}, ""},
        {"map_Kd with every kind of option", "map_Kd -o 0.5 -bm 2 -mm 0 1 -imfchan r -unknown -t 1 2 3 stone\n",
         {0.8f, 0.8f, 0.8f, 1}, "stone"},
    };
    const std::unordered_map<std::string, int> wanted = {{"m", 0}};
    for (const Case &c : cases) {
        // The material under test stands between two others with different colours. If statements
        // before or after its section leaked in, the diffuse colour would no longer match. The
        // blanks around "newmtl" and "m" must not become part of the name.
        const std::string text = "newmtl other\nKd 0 1 0\n  newmtl   m  \n" + c.body + "newmtl other\nKd 1 1 0\n";
        std::vector<ObjMaterial> materials(1);
        readMaterialLibrary(text.data(), text.size(), wanted, materials);
        const ObjMaterial &m = materials[0];
        // Also holds for an empty section: the "newmtl" line alone defines the material, and the
        // defaults apply.
        EXPECT_TRUE(m.defined) << c.what;
        EXPECT_EQ((std::vector<float>{m.diffuse[0], m.diffuse[1], m.diffuse[2], m.opacity}), c.diffuse) << c.what;
        EXPECT_EQ(m.texture, c.texture) << c.what;
    }
}

// readObj finds the libraries by their names alone in the data folder: a name with folders
// or ".." never opens a file outside it.
TEST(ObjReader, LibrariesComeFromTheDataFolderOnly) {
    TempFolder outside;
    outside.write("evil.mtl", "newmtl m\nKd 0 0 1\n");
    // The data folder lies inside the temporary one, so "../evil.mtl" names a file that exists. A
    // black result then comes from the lookup and not from a missing file.
    std::filesystem::create_directory(outside.path() + "data");
    const std::string folder = outside.path() + "data/";
    std::ofstream(folder + "Lib.MTL") << "newmtl m\nKd 0 1 0\nd 0.5\n";
    std::filesystem::create_directory(folder + "sub.mtl");
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does here, so a reader that tried would hang the test.
    ASSERT_EQ(mkfifo((folder + "pipe.mtl").c_str(), 0600), 0);
    // Defines m as well, but red and opaque, so the colour tells which library was read last. In
    // the last case "LIB.mtl" and the second "mtllib" name the file already read; reading it again
    // would turn the result back to green at 0.5.
    std::ofstream(folder + "stone.mtl") << "newmtl s\nKd 1 1 1\nnewmtl m\nKd 1 0 0\n";
    struct Case {
        const char *what;
        std::string mtllib;
        std::vector<float> diffuse;
    } cases[] = {
        {"found without regard to case", "mtllib lib.mtl", {0, 1, 0, 0.5f}},
        {"a folder before the name is dropped", "mtllib models\\textures/lib.mtl", {0, 1, 0, 0.5f}},
        {"a library outside the folder is not read", "mtllib ../evil.mtl", black},
        {"nor by its full path", "mtllib " + outside.path() + "evil.mtl", black},
        {"a missing library", "mtllib none.mtl", black},
        {"the folder above", "mtllib ..", black},
        {"the data folder itself, a folder and a pipe named like libraries", "mtllib . sub.mtl pipe.mtl", black},
        {"several, each file read once: the last read defines", "mtllib lib.mtl stone.mtl LIB.mtl\nmtllib lib.mtl",
         {1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        // The stream is a temporary that is closed at the end of the statement, so the whole file
        // is on disk before readObj opens it. Each case overwrites the file of the one before.
        std::ofstream(folder + "m.obj") << c.mtllib << "\nusemtl m\n" << vertices(1, 3) << "f 1 2 3\n";
        Engine e;
        e.dataFolder = folder;
        cObject object(e);
        ASSERT_TRUE(readObj(object, folder + "m.obj")) << c.what;
        const FaceSet &set = object.groups.at(0).faceSets.at(0);
        EXPECT_EQ(colour(set.diffuse), c.diffuse) << c.what;
        EXPECT_EQ(set.transparent, c.diffuse[3] < 1) << c.what << ": an opacity below 1 is drawn transparent";
        EXPECT_EQ(object.hasTransparency, c.diffuse[3] < 1) << c.what;
    }
}

TEST(ObjReader, GroupsOfMoreThan65535VerticesAreSplit) {
    // One polygon of 70000 corners, then a triangle: the fan fills one group, goes on in a
    // second with the same name and material, and the triangle joins the second. The
    // polygon's last corner has no normal, so neither group takes the file's normals.
    const int corners = 70000;
    std::string text = "g big\nusemtl m\nvn 0 0 1\n";
    for (int i = 0; i < corners; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    text += "f";
    // Stops one short of the last corner, which the next line writes without a normal number.
    for (int i = 1; i < corners; ++i) text += " " + std::to_string(i) + "//1";
    text += " " + std::to_string(corners) + "\nf 1//1 2//1 3//1\n";
    const ObjMesh mesh = parseObj(text);
    ASSERT_EQ(mesh.groups.size(), 2u);
    size_t triangles = 0;
    for (const MeshGroup &g : mesh.groups) {
        // Indices are 16 bits wide, so a group of at most 65535 vertices keeps each of them within
        // range.
        EXPECT_LE(g.vertexCount, 65535);
        EXPECT_STREQ(g.name, "big");
        ASSERT_EQ(g.faceSets.size(), 1u);
        triangles += g.faceSets[0].allIndices.size() / 3;
        for (uint16_t i : g.faceSets[0].allIndices) ASSERT_LT(i, g.vertexCount);
    }
    // A fan over n corners has n - 2 triangles, here 69998, and the single triangle adds one. None
    // may be lost or drawn twice at the split.
    EXPECT_EQ(triangles, size_t(corners - 2 + 1));
    EXPECT_EQ(mesh.setMaterials, (std::vector<int>{0, 0}));
    EXPECT_TRUE(mesh.fileNormals[0].empty() && mesh.fileNormals[1].empty());
    const std::vector<uint16_t> &last = mesh.groups[1].faceSets[0].allIndices;
    const std::vector<Vec3> &p = mesh.groups[1].positions;
    // Positions are written from x = 0, so file vertices 1, 2 and 3 have x 0, 1 and 2. The indices
    // belong to the second group, which must hold these early vertices itself.
    EXPECT_EQ((std::vector<float>{p[last[last.size() - 3]].x, p[last[last.size() - 2]].x, p[last.back()].x}),
              (std::vector<float>{0, 1, 2}));
}

// Every group and face set costs records and GL buffers of its own: a file of many tiny
// groups or materials keeps at most 4096 face sets, and every face is still drawn.
TEST(ObjReader, ManyTinyGroupsAndMaterialsKeepAtMost4096FaceSets) {
    // Three ways to ask for a new face set before each face: a group statement, another material
    // name each time, and a vertex line after faces.
    for (const std::string start : {"g", "usemtl m", "v 0 0 0"}) {
        std::string text = vertices(1, 3);
        const int faces = 5000;
        for (int i = 0; i < faces; ++i) text += start + (start == "usemtl m" ? std::to_string(i) : "") + "\nf 1 2 3\n";
        const ObjMesh mesh = parseObj(text);
        size_t sets = 0, triangles = 0;
        for (const MeshGroup &g : mesh.groups) {
            sets += g.faceSets.size();
            for (const FaceSet &set : g.faceSets) triangles += set.allIndices.size() / 3;
        }
        // Exactly 4096, not merely fewer: the limit takes effect only when it is reached, and the
        // other 904 of the 5000 faces join sets that already exist.
        EXPECT_EQ(sets, 4096u) << start;
        EXPECT_EQ(triangles, size_t(faces)) << start;
    }
}

// readObj reads the file in blocks: lines that cross a block, and a line longer than a
// block, read as the whole text does.
TEST(ObjReader, FileReadInBlocksMatchesTheWholeText) {
    std::string text = "#" + std::string(300000, '-') + "\n";
    for (int group = 0; group < 3; ++group) {
        // The fraction .125 is exact in binary, so x can be compared without a tolerance below.
        // shapesOf cuts it off and sees the plain i.
        for (int i = 0; i < 9000; ++i) text += "v " + std::to_string(i) + ".125 " + std::to_string(group) + " -7.5\n";
        // A strip of 8998 triangles, each one vertex further on. All of them use vertices of their
        // own group, so each group keeps exactly 9000.
        for (int i = 1; i + 2 <= 9000; ++i) {
            const int base = group * 9000;
            text += "f " + std::to_string(base + i) + " " + std::to_string(base + i + 1) + " " +
                    std::to_string(base + i + 2) + "\n";
        }
    }
    TempFolder data;
    data.write("big.obj", text);
    Engine e;
    e.dataFolder = data.path();
    cObject object(e);
    ASSERT_TRUE(readObj(object, data.path() + "big.obj"));
    const ObjMesh whole = parseObj(text);
    // An ASSERT because the lines after it index group 2 and vertex 8999 directly.
    ASSERT_EQ(shapesOf(object.groups), shapesOf(whole.groups));
    EXPECT_EQ(object.groupCount, 3);
    EXPECT_EQ(object.groups[2].positions[8999].x, 8999.125f);
    EXPECT_EQ(object.groups[1].normals.size(), 9000u) << "normals computed";

    cObject missing(e);
    // A file that cannot be opened is reported by the return value, and the object is left without
    // groups.
    EXPECT_FALSE(readObj(missing, data.path() + "none.obj"));
    EXPECT_TRUE(missing.groups.empty());
}
