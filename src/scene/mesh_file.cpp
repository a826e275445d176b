// Engine mesh file reader and writer. Main thread for the object functions.
// Arrays are read straight into the records; every count is checked against the bytes
// left in the file before anything is allocated for it.
#include "scene/mesh_file.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/data_file.h"
#include "core/engine.h"
#include "resources/texture.h"

namespace tessary {

// Turns a seekable file into mesh groups and an object back into the same layout. Reading goes
// down from the file header to groups and then face sets, each step drawing on one MeshSource that
// counts the bytes left and knows the byte order. The writers mirror that field order, so a change
// to one side needs the same change to the other. Parsing touches no object; readMeshFile installs
// the finished groups, then loads textures and light maps by name. A file below version 2 is also
// rewritten once its normals are computed.
static_assert(std::endian::native == std::endian::little, "the mesh file is read and written little-endian");

namespace {

// The first character matters to the reader: readBody takes a file whose text doesn't start with
// 'I' as byte-reversed.
constexpr char signature[] = "IX86 TessaryEngine <****norbl****>";
constexpr uint8_t writtenMajor = 2;
constexpr size_t groupNameKept = 8;
constexpr char unnamedGroup[] = "unknow";
// The fewest bytes a record can take, to bound a count before allocating for it.
constexpr size_t smallestGroup = 4 + 1 + 4 + 4 + 4;
// Name length byte, triangle count, corner flag and three colours of four floats: 57 bytes, with
// an empty name and no triangles.
constexpr size_t smallestFaceSet = 1 + 4 + 4 + 48;

// The rest of the file, in its byte order.
struct MeshSource {
    FILE *file;
    size_t remaining;  // bytes left to the end of the file
    bool reversed;     // 16- and 32-bit values are byte-reversed
};

// The check against remaining comes first, so an oversized request fails before the file is read.
// Zero bytes always succeed, which empty names and arrays rely on.
bool readBytes(MeshSource &in, void *out, size_t n) {
    if (n > in.remaining || std::fread(out, 1, n, in.file) != n) return false;
    in.remaining -= n;
    return true;
}

// Reads count values of 2 or 4 bytes each into out, in the host's order.
template <typename T>
bool readValues(MeshSource &in, T *out, size_t count) {
    // Larger types are reversed as a run of 4-byte values, so a struct passed here must consist of
    // 4-byte members only; a 12-byte vector is turned as three floats.
    static_assert(sizeof(T) % 4 == 0 || sizeof(T) == 2);
    if (!readBytes(in, out, count * sizeof(T))) return false;
    if (!in.reversed) return true;
    auto *bytes = reinterpret_cast<unsigned char *>(out);
    const size_t width = sizeof(T) == 2 ? 2 : 4;
    for (size_t i = 0; i < count * sizeof(T); i += width) std::reverse(bytes + i, bytes + i + width);
    return true;
}

bool readInt32(MeshSource &in, int32_t &value) { return readValues(in, &value, 1); }

// A count whose records (each at least recordSize bytes) fit in the rest of the file.
bool readCount(MeshSource &in, int32_t &count, size_t recordSize) {
    // Dividing the bytes left, instead of multiplying the count, can't overflow. With 100 bytes
    // left and 57-byte records, 100 / 57 = 1, so a count of 2 is rejected.
    return readInt32(in, count) && count >= 0 && static_cast<size_t>(count) <= in.remaining / std::max<size_t>(recordSize, 1);
}

template <typename T>
bool readArray(MeshSource &in, std::vector<T> &out, size_t count) {
    // The vector grows before the read, so callers bound count beforehand.
    out.resize(count);
    return readValues(in, out.data(), count);
}

bool readName(MeshSource &in, std::string &name) {
    uint8_t length = 0;
    if (!readBytes(in, &length, 1)) return false;
    // The length is a single byte, so at most 255 characters are allocated and no count check is
    // needed.
    name.resize(length);
    return readBytes(in, name.data(), length);
}

bool readFaceSet(MeshSource &in, int major, size_t vertexCount, FaceSet &set) {
    int32_t triangles = 0, hasCorners = 0;
    // Three 16-bit indices take 6 bytes and a face normal 12, so ten triangles need at least 180
    // bytes in version 2 and 60 in version 1.
    const size_t triangleBytes = 6 + (major >= 2 ? 12 : 0);
    if (!readName(in, set.textureName) || !readCount(in, triangles, triangleBytes)) return false;
    if (!readArray(in, set.allIndices, triangles * size_t{3})) return false;
    for (uint16_t index : set.allIndices) {
        // One index outside the group rejects the whole file; in a group without vertices any
        // triangle does.
        if (index >= vertexCount) return false;
    }
    if (major >= 2 && !readArray(in, set.faceNormals, triangles)) return false;
    if (!readInt32(in, hasCorners)) return false;
    // The file stores only a flag; the number of corner values follows from the triangle count, 12
    // for each.
    if (hasCorners != 0 && !readArray(in, set.lightMapCorners, triangles * size_t{12})) return false;
    return readValues(in, set.ambient, 4) && readValues(in, set.diffuse, 4) && readValues(in, set.specular, 4);
}

bool readGroup(MeshSource &in, int major, MeshGroup &group) {
    int32_t number = 0, vertices = 0, texCoords = 0, faceSets = 0;
    std::string name;
    // The stored number is read only to get past it; groups keep their order in the file.
    if (!readInt32(in, number) || !readName(in, name)) return false;
    if (name.empty()) name = unnamedGroup;
    // At most eight characters are kept, and copy appends no terminator.
    name.copy(group.name, groupNameKept);

    const size_t vertexBytes = major >= 2 ? 24 : 12;
    if (!readCount(in, vertices, vertexBytes) || vertices > maxGroupVertices) return false;
    // Positions must be read before the face sets, whose indices are checked against their number.
    if (!readArray(in, group.positions, vertices)) return false;
    if (major >= 2 && !readArray(in, group.normals, vertices)) return false;
    if (!readCount(in, texCoords, sizeof(TexCoord)) || !readArray(in, group.texCoords, texCoords)) return false;
    if (!readCount(in, faceSets, smallestFaceSet)) return false;
    group.faceSets.resize(faceSets);
    for (FaceSet &set : group.faceSets) {
        if (!readFaceSet(in, major, group.positions.size(), set)) return false;
    }
    completeGroup(group);
    return true;
}

bool readBody(MeshSource &in, int &major, std::vector<MeshGroup> &groups) {
    uint8_t length = 0, version[2] = {};
    char text[256] = {};
    // A length byte reaches 255 at most, so the 256-byte text always keeps a final zero.
    if (!readBytes(in, &length, 1) || !readBytes(in, text, length) || !readBytes(in, version, 2)) return false;
    if (version[1] != 0) return false;
    major = version[0];
    // This must be settled before the first 32-bit value is read. Everything up to here is single
    // bytes and reads alike in both orders.
    in.reversed = text[0] != 'I';

    int32_t groupCount = 0;
    if (!readCount(in, groupCount, smallestGroup)) return false;
    groups.resize(groupCount);
    for (MeshGroup &group : groups) {
        if (!readGroup(in, major, group)) return false;
    }
    return true;
}

// Writes n elements of values, zeros in place of any the vector lacks.
template <typename T>
void writeArray(FILE *file, const std::vector<T> &values, size_t n) {
    const size_t present = std::min(n, values.size());
    std::fwrite(values.data(), sizeof(T), present, file);
    const T zero{};
    for (size_t i = present; i < n; ++i) std::fwrite(&zero, sizeof(T), 1, file);
}

void writeInt(FILE *file, int32_t value) { std::fwrite(&value, sizeof value, 1, file); }

void writeName(FILE *file, const char *text, size_t length) {
    // The cut comes before the cast: a 300-character name is stored as 255, where a bare cast
    // would give 44 and lose most of it.
    const uint8_t kept = static_cast<uint8_t>(std::min<size_t>(length, 255));
    std::fputc(kept, file);
    std::fwrite(text, 1, kept, file);
}

// The base texture's name in the texture table, or the name read from the mesh file when
// no texture is assigned.
std::string baseTextureName(const Engine &e, const FaceSet &set) {
    if (set.baseTexture > 0 && set.baseTexture < textureTableSize) {
        const TextureEntry &entry = e.textures[set.baseTexture];
        const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
        if (!name.empty()) return name;
    }
    // A base texture of 0 falls back on the name from the file. Any other value without a usable
    // table entry yields an empty name.
    return set.baseTexture == 0 ? set.textureName : std::string();
}

void writeFaceSet(FILE *file, const Engine &e, const FaceSet &set) {
    const std::string texture = baseTextureName(e, set);
    writeName(file, texture.data(), texture.size());
    // Indices left over after the last whole triangle are dropped: 7 indices give 2 triangles and
    // 6 written values.
    const size_t triangles = set.allIndices.size() / 3;
    writeInt(file, static_cast<int32_t>(triangles));
    writeArray(file, set.allIndices, triangles * 3);
    writeArray(file, set.faceNormals, triangles);
    // Corners of any other size are left out, since the reader expects exactly 12 per triangle and
    // would misread all that follows.
    const bool hasCorners = !set.lightMapCorners.empty() && set.lightMapCorners.size() == triangles * 12;
    writeInt(file, hasCorners ? 1 : 0);
    if (hasCorners) writeArray(file, set.lightMapCorners, triangles * 12);
    std::fwrite(set.ambient, sizeof(float), 4, file);
    std::fwrite(set.diffuse, sizeof(float), 4, file);
    std::fwrite(set.specular, sizeof(float), 4, file);
}

void writeGroup(FILE *file, const Engine &e, const MeshGroup &group, int32_t number) {
    writeInt(file, number);
    writeName(file, group.name, strnlen(group.name, sizeof group.name));
    const size_t vertices = group.positions.size();
    writeInt(file, static_cast<int32_t>(vertices));
    writeArray(file, group.positions, vertices);
    // Sized by the positions, because the file has no separate count for normals; missing ones
    // become zeros.
    writeArray(file, group.normals, vertices);
    writeInt(file, static_cast<int32_t>(group.texCoords.size()));
    writeArray(file, group.texCoords, group.texCoords.size());
    writeInt(file, static_cast<int32_t>(group.faceSets.size()));
    for (const FaceSet &set : group.faceSets) writeFaceSet(file, e, set);
}

// A face set's light map under its name, or under the name files written before used.
int16_t loadLightMap(Engine &e, const std::string &meshName, int group, int faceSet) {
    const int16_t found = loadTexture(e, lightMapName(meshName, group, faceSet), GL_CLAMP_TO_EDGE);
    return found != 0 ? found : loadTexture(e, oldLightMapName(meshName, group, faceSet), GL_CLAMP_TO_EDGE);
}

// The name a mesh file's light maps are named after: its own, without folder and extension.
std::string meshFileName(const std::string &path) {
    // Without a slash, rfind gives npos and adding 1 wraps to 0, the start of the path. A dot
    // before the name belongs to a folder: "a.b/wall" has start 4 and dot 1, and gives "wall".
    const size_t start = path.rfind('/') + 1, dot = path.rfind('.');
    return path.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start);
}

}  // namespace

bool parseMeshFile(FILE *file, std::vector<MeshGroup> &groups, int &major) {
    groups.clear();
    major = 0;
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(file);
    if (end < start || std::fseek(file, start, SEEK_SET) != 0) return false;
    // Sizes count from the starting position, so a mesh embedded behind other data works, provided
    // it runs to the end of the file.
    MeshSource in{file, static_cast<size_t>(end - start), false};
    if (readBody(in, major, groups)) return true;
    // Drops the groups read before the failure; major may still hold the version found.
    groups.clear();
    return false;
}

bool readMeshFile(cObject &object, const std::string &path) {
    FILE *file = openDataFile(path, meshFileLimit);
    if (!file) return false;
    std::vector<MeshGroup> groups;
    int major = 0;
    const bool ok = parseMeshFile(file, groups, major);
    std::fclose(file);
    // A rejected file returns here, before the object is changed.
    if (!ok) return false;

    installGroups(object, std::move(groups));
    Engine &e = *object.engine;
    const std::string meshName = meshFileName(path);
    for (size_t g = 0; g < object.groups.size(); ++g) {
        for (size_t s = 0; s < object.groups[g].faceSets.size(); ++s) {
            FaceSet &set = object.groups[g].faceSets[s];
            if (!set.textureName.empty()) setMaterialTextures(object, set, set.textureName);
            if (!set.lightMapCorners.empty() && e.lightMaps) set.lightMap = loadLightMap(e, meshName, int(g), int(s));
        }
    }
    // The file is closed by now, so its path can be replaced. Normals are computed first so that
    // the new file contains them. The result of the rewrite is ignored: the object is loaded even
    // if the folder can't be written.
    if (major < 2) {
        computeNormals(object);
        std::string upgraded = path;
        writeMeshFile(object, upgraded);
    }
    return true;
}

// The caller's path is changed to the name actually used: "wall.3ds" becomes "wall.gfx". A path
// shorter than three characters stays as it is.
bool writeMeshFile(const cObject &object, std::string &path) {
    // A name that ends in "gfx" in any case is kept: the file read is the file rewritten.
    if (path.size() >= 3 && strcasecmp(path.c_str() + path.size() - 3, "gfx") != 0)
        path.replace(path.size() - 3, 3, "gfx");
    return replaceDataFile(path, [&](FILE *file) { return writeMesh(file, object); });
}

bool writeMesh(FILE *file, const cObject &object) {
    writeName(file, signature, sizeof signature - 1);
    std::fputc(writtenMajor, file);
    std::fputc(0, file);
    writeInt(file, static_cast<int32_t>(object.groups.size()));
    for (size_t i = 0; i < object.groups.size(); ++i) writeGroup(file, *object.engine, object.groups[i], static_cast<int32_t>(i));
    // The single writes go unchecked because the stream's error flag stays set once one of them
    // fails.
    return !std::ferror(file);
}

std::string lightMapName(const std::string &name, int group, int faceSet) {
    return name + "_" + std::to_string(group) + "_" + std::to_string(faceSet) + "_lite";
}

std::string oldLightMapName(const std::string &name, int group, int faceSet) {
    return name + "_" + std::to_string(group) + std::to_string(faceSet) + "_lite";
}

}  // namespace tessary
