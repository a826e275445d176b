// The engine mesh file: write then read, names, byte order, version 1 upgrade, light-map
// data and names, and files that are cut short or inconsistent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/engine.h"
#include "file_size_limit.h"
#include "scene/mesh_builders.h"
#include "scene/mesh_file.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Parses bytes held in memory.
bool parseBytes(const std::string &bytes, std::vector<MeshGroup> &groups, int &major) {
    // The stream reads straight from the string's memory, so it is closed before returning. Mode
    // "rb" means nothing is written through the cast pointer.
    FILE *file = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "rb");
    if (!file) return false;
    const bool ok = parseMeshFile(file, groups, major);
    std::fclose(file);
    return ok;
}

// Compares bytes because == would not do for floats: NaN is unequal to itself, and -0.0 equals
// 0.0. The round-trip object contains both NaN and -0.0. T must have no padding, whose bytes could
// differ between equal values.
template <typename T>
bool sameBits(const std::vector<T> &a, const std::vector<T> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// An engine mesh file written by hand, in either byte order: one group "hand" of three
// vertices with one triangle.
struct HandFile {
    // Reverses each multi-byte number and changes the first letter of the signature, the two marks
    // of a file in the other byte order.
    bool reversed = false;
    // Major version 1 leaves out the vertex normals and the face normals; the rest of the layout
    // is the same.
    int major = 2, minor = 0;
    // Written as it stands and not checked against indices, so a test can make the two disagree. A
    // negative count is written too, but no vertices follow it.
    int32_t vertexCount = 3;
    std::vector<uint16_t> indices = {0, 1, 2};
    bool corners = true;

    std::string bytes;
    // Reverses one value at a time, in a copy. Strings and single bytes do not pass through here,
    // since they read the same in either byte order.
    void raw(const void *p, size_t n, bool swap) {
        std::string piece(static_cast<const char *>(p), n);
        if (swap && reversed) std::reverse(piece.begin(), piece.end());
        bytes += piece;
    }
    void i32(int32_t v) { raw(&v, 4, true); }
    void f32(float v) { raw(&v, 4, true); }
    void u16(uint16_t v) { raw(&v, 2, true); }
    // One length byte, then the characters without a terminator, so a name can have at most 255
    // characters.
    void name(const std::string &s) {
        bytes += char(s.size());
        bytes += s;
    }

    std::string build() {
        // Starting from empty lets build() be called again on the same object.
        bytes.clear();
        // Both signatures have 34 characters. With the length byte before them, the major version
        // is at offset 35, the minor at 36 and the group count at 37, offsets that other tests
        // rely on.
        name(reversed ? "MX86 TessaryEngine <****norbl****>" : "IX86 TessaryEngine <****norbl****>");
        bytes += char(major);
        bytes += char(minor);
        i32(1);
        i32(0);
        name("hand");
        i32(vertexCount);
        // The vertices are (0, 0), (1, 0) and (0, 1), all at z = 0.5. Triangle 0, 1, 2 therefore
        // has the normal (0, 0, 1), which the version 1 test expects to be computed.
        for (int i = 0; i < vertexCount; ++i) f32(float(i % 2)), f32(float(i / 2)), f32(0.5f);
        if (major >= 2) {
            for (int i = 0; i < vertexCount; ++i) f32(0), f32(0), f32(1);
        }
        i32(vertexCount);
        // The s coordinate grows by 0.25 for each vertex, so s = 0.25 identifies vertex 1.
        for (int i = 0; i < vertexCount; ++i) f32(0.25f * i), f32(1);
        i32(1);
        name("");
        const int32_t triangles = int32_t(indices.size() / 3);
        i32(triangles);
        for (uint16_t index : indices) u16(index);
        if (major >= 2) {
            for (int t = 0; t < triangles; ++t) f32(0), f32(0), f32(1);
        }
        // The flag is written in either case; the corner data follows only when it is 1. Each
        // triangle has 12 integers, 48 bytes, and entry k holds k - 5, so entry 11 is 6.
        i32(corners ? 1 : 0);
        if (corners) {
            for (int k = 0; k < triangles * 12; ++k) i32(k - 5);
        }
        // Ambient, diffuse and specular, four floats each. The last one, specular[3], is 0.125 *
        // 11.
        for (int k = 0; k < 12; ++k) f32(0.125f * k);
        return bytes;
    }
};

// An object with two groups, odd float bit patterns and one face set with light-map data.
void fillRoundTripObject(cObject &object) {
    // The values include a negative zero and 3e-39f, which is too small for a normalised float; a
    // conversion on the way to the file or back could lose either.
    MeshGroup first = makeGroup({{1.5f, -0.0f, 3e-39f}, {-2, 7, 1e30f}, {0, 1, 2}}, {0, 1, 2, 2, 1, 0});
    first.texCoords = {{0.1f, 0.2f}, {-1, 2}, {NAN, 4}};
    std::strcpy(first.name, "longername1");
    // Replaces the normals that makeGroup() had completed, so the test sees whether the stored
    // values come back and not freshly computed ones.
    first.normals = {{0.1f, 0.2f, 0.3f}, {1, 0, 0}, {0, -1, 0}};
    first.faceSets[0].faceNormals = {{0, 0, 1}, {0.6f, 0.8f, 0}};
    // Two triangles of 12 values each.
    first.faceSets[0].lightMapCorners.resize(24);
    for (int k = 0; k < 24; ++k) first.faceSets[0].lightMapCorners[k] = k * 1000 - 7;
    for (int k = 0; k < 4; ++k) {
        // The three colours use different factors, so swapping two of them in the file would show.
        first.faceSets[0].ambient[k] = 0.1f * k;
        first.faceSets[0].diffuse[k] = 0.2f * k;
        first.faceSets[0].specular[k] = 0.3f * k;
    }
    MeshGroup second = makeGroup({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {0, 1, 2});
    // push_back() may be given an element of the same vector, even if the vector has to grow. The
    // group is then completed again, because it now has a face set it did not have before.
    second.faceSets.push_back(second.faceSets[0]);
    completeGroup(second);
    addGroup(object, std::move(first));
    addGroup(object, std::move(second));
}

}  // namespace

TEST(MeshFile, WriteThenReadGivesEveryArrayBackBitForBit) {
    TempFolder data;
    Engine e;
    cObject object(e);
    fillRoundTripObject(object);
    // Not const, because writeMeshFile() changes the path it is given to the one it wrote.
    std::string path = data.path() + "thing.3ds";
    ASSERT_TRUE(writeMeshFile(object, path));
    EXPECT_EQ(path, data.path() + "thing.gfx") << "the extension becomes gfx";

    std::vector<MeshGroup> groups;
    int major = 0;
    ASSERT_TRUE(parseBytes(data.read("thing.gfx"), groups, major));
    EXPECT_EQ(major, 2);
    ASSERT_EQ(groups.size(), 2u);
    for (size_t g = 0; g < 2; ++g) {
        const MeshGroup &in = object.groups[g], &out = groups[g];
        EXPECT_TRUE(sameBits(in.positions, out.positions)) << g;
        EXPECT_TRUE(sameBits(in.normals, out.normals)) << g;
        EXPECT_TRUE(sameBits(in.texCoords, out.texCoords)) << g;
        ASSERT_EQ(out.faceSets.size(), in.faceSets.size()) << g;
        for (size_t s = 0; s < in.faceSets.size(); ++s) {
            const FaceSet &a = in.faceSets[s], &b = out.faceSets[s];
            EXPECT_EQ(a.allIndices, b.allIndices);
            EXPECT_EQ(b.drawIndices, b.allIndices) << "drawIndices come back as the full list";
            EXPECT_EQ(b.drawCount, b.triangleCount);
            EXPECT_TRUE(sameBits(a.faceNormals, b.faceNormals));
            EXPECT_EQ(a.lightMapCorners, b.lightMapCorners);
            EXPECT_EQ(std::memcmp(a.ambient, b.ambient, 16), 0);
            EXPECT_EQ(std::memcmp(a.diffuse, b.diffuse, 16), 0);
            EXPECT_EQ(std::memcmp(a.specular, b.specular, 16), 0);
        }
    }
    EXPECT_STREQ(groups[0].name, "longerna") << "eight characters kept";
    EXPECT_STREQ(groups[1].name, "unknow") << "an empty name";
}

TEST(MeshFile, AFaceSetWithoutLightMapDataHasFlagZeroAndNoCornerBytes) {
    TempFolder data;
    Engine e;
    cObject object(e);
    fillRoundTripObject(object);
    std::string with = data.path() + "with.gfx", without = data.path() + "without.gfx";
    ASSERT_TRUE(writeMeshFile(object, with));
    object.groups[0].faceSets[0].lightMapCorners.clear();
    ASSERT_TRUE(writeMeshFile(object, without));
    // Only the corner data of one face set was removed: two triangles at 48 bytes make 96. The
    // flag is in both files and does not add to the difference.
    EXPECT_EQ(data.read("with.gfx").size() - data.read("without.gfx").size(), 2u * 48) << "48 bytes per triangle";

    std::vector<MeshGroup> groups;
    int major = 0;
    ASSERT_TRUE(parseBytes(data.read("without.gfx"), groups, major));
    EXPECT_TRUE(groups[0].faceSets[0].lightMapCorners.empty());
}

TEST(MeshFile, TextureNamesAreWrittenFromTheTableOrAsRead) {
    TempFolder data;
    Engine e;
    std::strcpy(e.textures[7].name, "bricks");
    e.textures[7].loaded = true;
    cObject object(e);
    addGroup(object, makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    // Both copies are made before any set is changed, so the three start out equal. The first then
    // gets a table texture, the second only a name, and the third neither.
    object.groups[0].faceSets.push_back(object.groups[0].faceSets[0]);
    object.groups[0].faceSets.push_back(object.groups[0].faceSets[0]);
    object.groups[0].faceSets[0].baseTexture = 7;
    object.groups[0].faceSets[1].textureName = "missing";  // named in a file, not loadable
    std::string path = data.path() + "t.gfx";
    ASSERT_TRUE(writeMeshFile(object, path));

    std::vector<MeshGroup> groups;
    int major = 0;
    ASSERT_TRUE(parseBytes(data.read("t.gfx"), groups, major));
    EXPECT_EQ(groups[0].faceSets[0].textureName, "bricks");
    EXPECT_EQ(groups[0].faceSets[1].textureName, "missing");
    EXPECT_EQ(groups[0].faceSets[2].textureName, "");
}

TEST(MeshFile, ByteReversedFileReadsTheSameValues) {
    HandFile little, big;
    big.reversed = true;
    std::vector<MeshGroup> a, b;
    int major = 0;
    ASSERT_TRUE(parseBytes(little.build(), a, major));
    ASSERT_TRUE(parseBytes(big.build(), b, major));
    const MeshGroup &g = b.at(0);
    EXPECT_STREQ(g.name, "hand");
    EXPECT_EQ(g.positions[2].y, 1.0f);
    EXPECT_EQ(g.texCoords[1].s, 0.25f);
    EXPECT_EQ(g.faceSets[0].allIndices, (std::vector<uint16_t>{0, 1, 2}));
    // Entry 11 holds 11 - 5. Reversing a whole block instead of each 4-byte value would put
    // another entry here.
    EXPECT_EQ(g.faceSets[0].lightMapCorners[11], 6);
    EXPECT_EQ(g.faceSets[0].specular[3], 0.125f * 11);
    // The checks above look at single values; this one compares the whole array with what the file
    // in the usual byte order gave.
    EXPECT_TRUE(sameBits(a[0].positions, g.positions));
    EXPECT_TRUE(sameBits(a[0].normals, g.normals));
}

TEST(MeshFile, VersionOneIsReadWithComputedNormalsAndRewrittenAsTwo) {
    TempFolder data;
    HandFile v1;
    v1.major = 1;
    data.write("old.gfx", v1.build());
    Engine e;
    e.lightMaps = false;
    cObject object(e);
    object.name = "old";
    ASSERT_TRUE(readMeshFile(object, data.path() + "old.gfx"));
    // A version 1 file stores no normals, so this one can come only from the triangle itself.
    EXPECT_EQ(object.groups.at(0).normals[0].z, 1.0f) << "normals computed";

    // The upgrade is a side effect of reading: readMeshFile() has replaced the file on disk.
    const std::string rewritten = data.read("old.gfx");
    EXPECT_EQ(rewritten[35], 2) << "version major";
    EXPECT_EQ(rewritten[36], 0) << "version minor";
    std::vector<MeshGroup> groups;
    int major = 0;
    ASSERT_TRUE(parseBytes(rewritten, groups, major));
    EXPECT_EQ(major, 2);
    EXPECT_EQ(groups[0].normals[1].z, 1.0f);
    EXPECT_EQ(groups[0].faceSets[0].lightMapCorners, object.groups[0].faceSets[0].lightMapCorners);
}

// The names in a folder.
std::set<std::string> entries(const TempFolder &folder) {
    std::set<std::string> names;
    // A link is listed under its own name. The set makes the comparison independent of the order
    // in which the folder is read.
    for (const auto &entry : std::filesystem::directory_iterator(folder.path())) names.insert(entry.path().filename());
    return names;
}

TEST(MeshFile, TheUpgradeRewritesTheExactFileReadAndNeverThroughALink) {
    TempFolder data, outside;
    HandFile v1;
    v1.major = 1;
    const std::string old = v1.build();
    // The extension is in capitals, so a rewrite that forced "gfx" would leave a second file where
    // case counts. The list of entries at the end would show it.
    data.write("MR.GFX", old);
    outside.write("target.gfx", old);
    // The link is inside the data folder and its target outside, so following it when writing
    // would change a file elsewhere.
    std::filesystem::create_symlink(outside.path() + "target.gfx", data.path() + "linked.gfx");
    Engine e;
    e.lightMaps = false;

    cObject upper(e);
    ASSERT_TRUE(readMeshFile(upper, data.path() + "MR.GFX"));
    EXPECT_EQ(data.read("MR.GFX")[35], 2) << "upgraded in place, under its own name";

    ::testing::internal::CaptureStderr();
    cObject linked(e);
    ASSERT_TRUE(readMeshFile(linked, data.path() + "linked.gfx")) << "read through the link";
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(data.path() + "linked.gfx: a symbolic link, not written through"), std::string::npos) << message;
    EXPECT_EQ(outside.read("target.gfx"), old) << "nothing written outside the folder";
    // Still a link: the upgrade must not put a regular file in its place either.
    EXPECT_TRUE(std::filesystem::is_symlink(data.path() + "linked.gfx"));
    EXPECT_EQ(entries(data), (std::set<std::string>{"MR.GFX", "linked.gfx"})) << "no other file made";
}

TEST(MeshFile, AFailedRewriteKeepsTheOldFileAndSaysSo) {
    TempFolder data;
    HandFile v1;
    v1.major = 1;
    const std::string old = v1.build();
    data.write("old.gfx", old);
    Engine e;
    e.lightMaps = false;
    bool read = false;
    std::string message;
    {
        // A full disk: no file may grow past 100 bytes (the new file needs more).
        const FileSizeLimit limit(100);
        // Without the limit the rewrite would succeed and the checks below would mean nothing, so
        // the test stops here.
        ASSERT_TRUE(limit.set);
        ::testing::internal::CaptureStderr();
        cObject object(e);
        read = readMeshFile(object, data.path() + "old.gfx");
        // Taken inside the block, since message has to outlive both the object and the limit.
        message = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(read) << "the object still loads";
    // The old content is intact, so the new file cannot have been written over it before it was
    // complete.
    EXPECT_EQ(data.read("old.gfx"), old);
    EXPECT_EQ(entries(data), std::set<std::string>{"old.gfx"}) << "the unfinished file is removed";
    EXPECT_NE(message.find(data.path() + "old.gfx: not written (File too large), the old file is kept"),
              std::string::npos) << message;

    // A folder that cannot be written (root writes anywhere: only for other users).
    if (geteuid() != 0) {
        // Without write permission on the folder no new file can be created in it, although
        // old.gfx can still be read.
        chmod(data.path().c_str(), 0555);
        ::testing::internal::CaptureStderr();
        cObject again(e);
        EXPECT_TRUE(readMeshFile(again, data.path() + "old.gfx"));
        const std::string refused = ::testing::internal::GetCapturedStderr();
        // Restored before the remaining checks. The check after reading is an EXPECT, which does
        // not leave the test, so a failure there cannot skip this line.
        chmod(data.path().c_str(), 0755);
        EXPECT_EQ(data.read("old.gfx"), old);
        EXPECT_NE(refused.find("not written (Permission denied), the old file is kept"), std::string::npos) << refused;
    }
}

TEST(MeshFile, DamagedFilesAreRejectedWhole) {
    struct Case {
        const char *what;
        // Each case breaks one rule by the smallest step where it can: index 3 is the first one
        // outside three vertices, and 65536 is one above the largest count allowed.
        HandFile file;
    } cases[] = {
        {"minor version not 0", [] { HandFile f; f.minor = 1; return f; }()},
        {"an index outside the group", [] { HandFile f; f.indices = {0, 1, 3}; return f; }()},
        {"a negative vertex count", [] { HandFile f; f.vertexCount = -1; return f; }()},
        {"more than 65535 vertices", [] { HandFile f; f.vertexCount = 65536; f.corners = false; return f; }()},
    };
    // Not const, because build() collects its result in the file's own bytes member.
    for (Case &c : cases) {
        std::vector<MeshGroup> groups;
        int major = 0;
        EXPECT_FALSE(parseBytes(c.file.build(), groups, major)) << c.what;
        // Nothing may be left from the parts that were read before the fault was found.
        EXPECT_TRUE(groups.empty()) << c.what;
    }
    // Every truncation, and a count larger than the data.
    HandFile good;
    const std::string bytes = good.build();
    // Runs up to one byte short of the whole file. The colours come last and are required, so even
    // the longest of these must fail.
    for (size_t n = 1; n < bytes.size(); ++n) {
        std::vector<MeshGroup> groups;
        int major = 0;
        EXPECT_FALSE(parseBytes(bytes.substr(0, n), groups, major)) << n << " bytes";
    }
    std::string huge = bytes;
    // Offset 37 is the lowest byte of the little-endian group count. The data still holds one
    // group, so the reader runs out while looking for the second.
    huge[37] = '\x7f';  // group count 127
    std::vector<MeshGroup> groups;
    int major = 0;
    EXPECT_FALSE(parseBytes(huge, groups, major));
}

TEST(MeshFile, LightMapNamesKeepGroupAndFaceSetApartAndAreFoundWithoutRegardToCase) {
    EXPECT_EQ(lightMapName("room", 1, 2), "room_1_2_lite");
    // With the two numbers simply joined, both pairs would read 120. The separator gives
    // room_12_0_lite and room_1_20_lite.
    EXPECT_NE(lightMapName("room", 12, 0), lightMapName("room", 1, 20));
    EXPECT_EQ(oldLightMapName("room", 1, 2), "room_12_lite") << "the name of files written before";

    TempFolder data;
    // An empty file will do, as only its name is looked up.
    data.write("Room_1_2_LITE.png", "");
    Engine e;
    e.dataFolder = data.path();
    // The path comes back with the spelling found on disk, not the one asked for, so it also opens
    // where case counts.
    EXPECT_EQ(dataFilePath(e, lightMapName("room", 1, 2), "png"), data.path() + "Room_1_2_LITE.png");
}
