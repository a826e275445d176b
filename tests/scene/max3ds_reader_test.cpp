// The 3DS reader on small files built here: materials, colours, transparency, material
// groups, texture names, and files that lie about their lengths and counts.
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine.h"
#include "scene/max3ds_reader.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// A tiny 3DS writer: little-endian values and chunks with their 6-byte headers.
std::string u16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
// The low half goes first, so 0x12345678 becomes the bytes 78 56 34 12.
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
// The float's bits are copied into an integer and written through u32, so the bytes come out
// little-endian on any host. 1.0f gives 00 00 80 3F.
std::string f32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return u32(bits);
}
// The terminator becomes a real character of the string, so chunk() counts it in the length.
std::string cstr(const std::string &s) { return s + '\0'; }
// The length covers the 6-byte header as well as the body: a three-byte colour gives 9. Nested
// chunks are built from the inside out, so a parent's length already includes its children.
std::string chunk(uint16_t id, const std::string &body) { return u16(id) + u32(uint32_t(body.size() + 6)) + body; }

// The brace list keeps zero bytes; building from a C string would stop at the first one, and black
// would have no bytes at all.
std::string rgb(uint16_t id, uint8_t r, uint8_t g, uint8_t b) { return chunk(id, std::string{char(r), char(g), char(b)}); }
std::string percent(uint16_t p) { return chunk(0x0030, u16(p)); }
// The body is a run of finished chunks, placed after the name chunk inside the material.
std::string material(const std::string &name, const std::string &body) {
    return chunk(0xAFFF, chunk(0xA000, cstr(name)) + body);
}
std::string texture(const std::string &file) { return chunk(0xA200, chunk(0xA300, cstr(file))); }

// Vertex i is (i, 2i, -1), so a test can tell which vertex it got: y = 6 means vertex 3.
std::string vertexList(int count) {
    std::string body = u16(uint16_t(count));
    for (int i = 0; i < count; ++i) body += f32(float(i)) + f32(float(2 * i)) + f32(-1.0f);
    return chunk(0x4110, body);
}
// The numbers are positions in the mesh's face list, not vertex indices. They are written
// unchecked, so a test can name a face that does not exist.
std::string materialGroup(const std::string &name, std::vector<uint16_t> faces) {
    std::string body = cstr(name) + u16(uint16_t(faces.size()));
    for (uint16_t f : faces) body += u16(f);
    return chunk(0x4130, body);
}
// Faces (three indices each) followed by the face list's sub-chunks.
std::string faceList(std::vector<uint16_t> indices, const std::string &subChunks) {
    // The count is in faces, so the number of indices must be a multiple of three; the loop below
    // reads three at a time.
    std::string body = u16(uint16_t(indices.size() / 3));
    // A fourth value follows the three indices, making 8 bytes a face. A reader that failed to
    // step over it would take the 7 for an index, and no expected list contains a 7.
    for (size_t i = 0; i < indices.size(); i += 3) body += u16(indices[i]) + u16(indices[i + 1]) + u16(indices[i + 2]) + u16(7);
    return chunk(0x4120, body + subChunks);
}
std::string meshObject(const std::string &name, const std::string &meshBody) {
    return chunk(0x4000, cstr(name) + chunk(0x4100, meshBody));
}
std::string file3ds(const std::string &editorBody) { return chunk(0x4D4D, chunk(0x3D3D, editorBody)); }

// A four-vertex mesh with two faces, both in a material group of the given material.
std::string quadUsing(const std::string &materialName) {
    // Both faces are in the group, so no face is left over to form a second face set.
    return meshObject("quad", vertexList(4) + faceList({0, 1, 2, 0, 2, 3}, materialGroup(materialName, {0, 1})));
}

// Checks the return value and hands back the groups in either case, so callers can also look at
// what a rejected file left behind.
std::vector<MeshGroup> parse(const std::string &bytes, bool expectOk = true) {
    std::vector<MeshGroup> groups;
    EXPECT_EQ(parse3ds(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), groups), expectOk);
    return groups;
}

struct Rgba {
    float r, g, b, a;
};
// The tolerance allows for rounding when a colour byte is scaled: 51 / 255 is compared with 0.2f.
void expectColour(const float actual[4], Rgba expected, const std::string &what) {
    EXPECT_NEAR(actual[0], expected.r, 1e-6) << what;
    EXPECT_NEAR(actual[1], expected.g, 1e-6) << what;
    EXPECT_NEAR(actual[2], expected.b, 1e-6) << what;
    EXPECT_NEAR(actual[3], expected.a, 1e-6) << what;
}

}  // namespace

TEST(Max3dsReader, MaterialColoursAndOpacity) {
    // Each case is the body of the only material in its file, so the rule that turns an all-black
    // file white is decided by that case alone.
    struct Case {
        const char *what;
        std::string materialBody;
        Rgba diffuse, specular;
    } cases[] = {
        {"no colour chunks: white diffuse, black specular", "", {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"the second of two colour chunks wins",
         chunk(0xA020, rgb(0x0011, 255, 0, 0) + rgb(0x0012, 0, 255, 0)) + chunk(0xA030, rgb(0x0011, 0, 0, 255)),
         {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"all black is shown white", chunk(0xA020, rgb(0x0011, 0, 0, 0)), {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"transparency 50 gives opacity 0.5", chunk(0xA020, rgb(0x0011, 51, 0, 0)) + chunk(0xA050, percent(50)),
         {0.2f, 0, 0, 0.5f}, {0, 0, 0, 0.5f}},
        {"transparency 0 gives opacity 1", chunk(0xA050, percent(0)), {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"the last percentage wins", chunk(0xA050, percent(25) + percent(75)), {1, 1, 1, 0.75f}, {0, 0, 0, 0.75f}},
        {"only a float percentage gives opacity 0.1", chunk(0xA050, chunk(0x0031, f32(50))), {1, 1, 1, 0.1f},
         {0, 0, 0, 0.1f}},
    };
    // Percentages 25 and then 75 expect 0.75. With the last one winning, that is 75 / 100 and not
    // 1 - 75 / 100, while a percentage of 0 expects full opacity.
    for (const Case &c : cases) {
        const auto groups = parse(file3ds(material("stone", c.materialBody) + quadUsing("stone")));
        ASSERT_EQ(groups.size(), 1u) << c.what;
        ASSERT_EQ(groups[0].faceSets.size(), 1u) << c.what;
        const FaceSet &set = groups[0].faceSets[0];
        expectColour(set.diffuse, c.diffuse, std::string(c.what) + ": diffuse");
        expectColour(set.specular, c.specular, std::string(c.what) + ": specular");
        // Ambient is expected black whatever the colour chunks say, but it shares the alpha of the
        // other two colours.
        expectColour(set.ambient, {0, 0, 0, c.diffuse.a}, std::string(c.what) + ": ambient");
    }
}

TEST(Max3dsReader, BlackStaysBlackWhenAnyColourInTheFileIsNotBlack) {
    // The quad uses only "black". The faint green specular of "lit", a material no mesh uses, is
    // enough to keep black from being turned white.
    const auto groups = parse(file3ds(material("black", chunk(0xA020, rgb(0x0011, 0, 0, 0))) +
                                      material("lit", chunk(0xA030, rgb(0x0011, 0, 9, 0))) + quadUsing("black")));
    expectColour(groups.at(0).faceSets.at(0).diffuse, {0, 0, 0, 1}, "diffuse");
}

TEST(Max3dsReader, MeshesMaterialGroupsAndTextureNames) {
    // Texture names are cut at the first dot: "wood.jpg" becomes "wood" and "a.b.c" becomes "a".
    const std::string materials = material("wood", texture("wood.jpg")) + material("multi", texture("a.b.c")) +
                                  material("plain", texture("plain"));
    // Two texture coordinate pairs are given for four vertices, so the last two must be filled in.
    // The third face names vertex 9, which does not exist.
    const std::string mesh = vertexList(4) + chunk(0x4140, u16(2) + f32(0.5f) + f32(0.25f) + f32(1) + f32(1)) +
                             chunk(0x4160, std::string(48, '\x7f')) +
                             faceList({0, 1, 2, 0, 2, 3, 1, 2, 9}, materialGroup("wood", {1, 0, 2, 5}) +
                                                                        materialGroup("unknown", {0}) +
                                                                        materialGroup("plain", {})) +
                             materialGroup("multi", {0});
    const auto groups =
        parse(file3ds(materials + meshObject("a rather long name", mesh) + meshObject("bare", vertexList(3))));
    ASSERT_EQ(groups.size(), 2u);

    const MeshGroup &g = groups[0];
    EXPECT_STREQ(g.name, "a rathe") << "seven characters of the object name";
    ASSERT_EQ(g.vertexCount, 4);
    EXPECT_EQ(g.positions[3].y, 6.0f) << "the matrix chunk is ignored: vertices as stored";
    EXPECT_EQ(g.texCoordCount, 4);
    EXPECT_EQ(g.texCoords[0].s, 0.5f);
    EXPECT_EQ(g.texCoords[3].s, 0.0f) << "missing pairs are zero";
    ASSERT_EQ(g.faceSets.size(), 2u) << "unknown material and empty group give no face set";
    // The order is that of the group, not of the face list: the group names face 1 (0, 2, 3)
    // before face 0 (0, 1, 2).
    EXPECT_EQ(g.faceSets[0].allIndices, (std::vector<uint16_t>{0, 2, 3, 0, 1, 2}))
        << "face 2 reaches past the vertices and face 5 past the faces: dropped";
    EXPECT_EQ(g.faceSets[0].textureName, "wood");
    EXPECT_EQ(g.faceSets[0].drawCount, 2);
    // The "multi" group stands beside the face list chunk rather than inside it, as the groups
    // before it do.
    EXPECT_EQ(g.faceSets[1].textureName, "a") << "a group after the face list is read too";

    EXPECT_EQ(groups[1].vertexCount, 3);
    EXPECT_TRUE(groups[1].faceSets.empty()) << "a mesh without faces has no face set";
}

TEST(Max3dsReader, FacesOfNoMaterialGroupGetAFaceSetWithoutMaterial) {
    // Of the four faces, 0 belongs to "m" and 2 to the unknown material. Faces 1 and 3 are in no
    // group, and they make up the second set: 0, 2, 3 and 3, 2, 1.
    const std::string mesh = meshObject("parts", vertexList(4) + faceList({0, 1, 2, 0, 2, 3, 1, 2, 3, 3, 2, 1},
                                                                        materialGroup("m", {0}) +
                                                                            materialGroup("unknown", {2})));
    const auto groups = parse(file3ds(material("m", chunk(0xA020, rgb(0x0011, 255, 0, 0))) + mesh +
                                      meshObject("bare", vertexList(3) + faceList({0, 1, 2, 2, 1, 0}, ""))));
    ASSERT_EQ(groups.size(), 2u);
    const std::vector<FaceSet> &sets = groups[0].faceSets;
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].allIndices, (std::vector<uint16_t>{0, 1, 2}));
    expectColour(sets[0].diffuse, {1, 0, 0, 1}, "the material's set comes first");
    EXPECT_EQ(sets[1].allIndices, (std::vector<uint16_t>{0, 2, 3, 3, 2, 1}))
        << "faces of no group; a group of an unknown material is still not drawn";
    // The same defaults must hold for the leftover faces of a partly grouped mesh and for a mesh
    // that has no groups at all.
    for (const FaceSet *set : {&sets[1], &groups[1].faceSets.at(0)}) {
        expectColour(set->ambient, {1, 1, 1, 1}, "ambient white");
        expectColour(set->diffuse, {0, 0, 0, 1}, "diffuse black");
        expectColour(set->specular, {0, 0, 0, 1}, "specular black");
        EXPECT_TRUE(set->textureName.empty());
    }
    EXPECT_EQ(groups[1].faceSets[0].allIndices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 0})) << "a mesh without groups";
}

TEST(Max3dsReader, DamagedFilesAreCutNeverReadPastTheirData) {
    // Also the source of the truncations at the end. Those succeed from 6 bytes on, because a
    // complete main chunk header is enough even when its length runs past the data.
    const std::string good = file3ds(material("m", "") + quadUsing("m"));
    // A file is refused when its main chunk is absent or unusable: in "a header alone" the length
    // 2 is smaller than the header itself. Damage further in still returns true, with the groups
    // that could be read. The zero-length chunk stands before the quad, so the walk ends before
    // any mesh and gives 0 groups.
    struct Case {
        const char *what;
        std::string bytes;
        bool ok;
        size_t groups;
    } cases[] = {
        {"first chunk not the main chunk", chunk(0x3D3D, ""), false, 0},
        {"empty file", "", false, 0},
        {"a header alone", u16(0x4D4D) + u32(2), false, 0},
        {"main chunk longer than the file", u16(0x4D4D) + u32(100000) + good.substr(6), true, 1},
        {"a zero-length chunk ends the walk", file3ds(chunk(0x0100, "").substr(0, 2) + u32(0) + quadUsing("m")), true, 0},
        {"counts larger than the chunk are cut",
         file3ds(meshObject("m", chunk(0x4110, u16(60000) + f32(1) + f32(2) + f32(3)) + chunk(0x4120, u16(60000)))), true, 1},
        {"a name without terminator", file3ds(chunk(0x4000, "nameless")), true, 0},
        {"a material group name without terminator", file3ds(meshObject("m", vertexList(3) + chunk(0x4130, "m"))), true, 1},
    };
    for (const Case &c : cases) {
        const auto groups = parse(c.bytes, c.ok);
        EXPECT_EQ(groups.size(), c.groups) << c.what;
    }
    // Every truncation of a good file reads without fault.
    for (size_t n = 0; n < good.size(); ++n) parse(good.substr(0, n), n >= 6);
}

TEST(Max3dsReader, FileReadFillsTheObject) {
    TempFolder data;
    data.write("box.3ds", file3ds(material("m", texture("bricks.png")) + quadUsing("m")));
    Engine e;
    cObject object(e);
    ASSERT_TRUE(read3ds(object, data.path() + "box.3ds"));
    ASSERT_EQ(object.groupCount, 1);
    EXPECT_EQ(object.groups[0].faceSets[0].textureName, "bricks");
    // One normal for each of the quad's two triangles, which the file itself does not contain.
    EXPECT_EQ(object.groups[0].faceSets[0].faceNormals.size(), 2u);

    // One object takes both failures, a file that does not exist and one with the wrong content,
    // and must have no groups after either.
    cObject missing(e);
    EXPECT_FALSE(read3ds(missing, data.path() + "none.3ds"));
    data.write("wrong.3ds", "OBJ?");
    EXPECT_FALSE(read3ds(missing, data.path() + "wrong.3ds"));
    EXPECT_TRUE(missing.groups.empty());
}
