// 3D Studio (3DS) chunk reader. Any thread for the parser, main thread for read3ds.
// The file is read into memory whole and its chunk tree walked by position: inside a
// parent, chunk after chunk until the parent's end, skipping unread chunks by length.
#include "scene/max3ds_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/data_file.h"

namespace tessary {

namespace {

enum ChunkId : uint16_t {
    mainChunk = 0x4D4D,
    editorChunk = 0x3D3D,
    namedObjectChunk = 0x4000,
    triangleMeshChunk = 0x4100,
    vertexListChunk = 0x4110,
    faceListChunk = 0x4120,
    materialGroupChunk = 0x4130,
    texCoordChunk = 0x4140,
    materialChunk = 0xAFFF,
    materialNameChunk = 0xA000,
    diffuseChunk = 0xA020,
    specularChunk = 0xA030,
    transparencyChunk = 0xA050,
    textureMapChunk = 0xA200,
    textureFileChunk = 0xA300,
    colourBytesChunk = 0x0011,
    linearColourBytesChunk = 0x0012,
    percentChunk = 0x0030,
};

constexpr size_t headerSize = 6;         // uint16 identifier, uint32 length
constexpr size_t objectNameLength = 15;  // characters kept of a named object's name
constexpr size_t groupNameLength = 7;    // characters of that name a mesh group keeps

struct Material {
    std::string name;
    std::string texture;              // texture file name without its extension
    float diffuse[3] = {1, 1, 1};
    float specular[3] = {0, 0, 0};
    float opacity = 1;
};

struct MaterialGroup {
    int material = -1;            // index into the materials read before it, -1 none
    std::vector<uint16_t> faces;  // face numbers of the mesh
};

struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<uint16_t> faces;  // three vertex indices per face
    std::vector<TexCoord> texCoords;
    std::vector<MaterialGroup> materialGroups;
};

// The parse: the file image and what was read from it so far.
struct Parse {
    const uint8_t *file;
    std::vector<Material> materials;
    std::vector<Mesh> meshes;
    bool colourSeen = false;  // some colour component anywhere was not 0
};

// A chunk's data lies in [data, end); end never passes the parent's end.
struct Chunk {
    uint16_t id;
    size_t data, end;
};

uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
float f32(const uint8_t *p) {
    const uint32_t bits = u32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The chunk at pos inside a parent ending at parentEnd; moves pos past it. A length
// reaching past the parent is cut to the parent; one too short for the header ends the
// walk, since nothing after it can be found.
bool nextChunk(const uint8_t *file, size_t &pos, size_t parentEnd, Chunk &chunk) {
    if (parentEnd < headerSize || pos > parentEnd - headerSize) return false;
    const uint32_t length = u32(file + pos + 2);
    if (length < headerSize) return false;
    chunk.id = u16(file + pos);
    chunk.data = pos + headerSize;
    chunk.end = length > parentEnd - pos ? parentEnd : pos + length;
    pos = chunk.end;
    return true;
}

// A NUL-terminated string at pos; the end of its chunk stands in for a missing NUL.
std::string readString(const uint8_t *file, size_t &pos, size_t end) {
    const uint8_t *start = file + pos;
    const void *nul = std::memchr(start, 0, end - pos);
    const size_t length = nul ? static_cast<const uint8_t *>(nul) - start : end - pos;
    pos = std::min(end, pos + length + 1);
    return std::string(reinterpret_cast<const char *>(start), length);
}

// A uint16 count at pos and then as many records of recordSize as the chunk holds, at most
// count. Returns the number of records and leaves pos at the first one.
size_t readCount(const uint8_t *file, size_t &pos, size_t end, size_t recordSize) {
    if (end - pos < 2) return 0;
    const size_t count = u16(file + pos);
    pos += 2;
    return std::min(count, (end - pos) / recordSize);
}

// Colour sub-chunks: each byte triple overwrites the colour, so the last one wins.
void readColour(Parse &parse, const Chunk &colour, float rgb[3]) {
    size_t pos = colour.data;
    Chunk c;
    while (nextChunk(parse.file, pos, colour.end, c)) {
        if ((c.id != colourBytesChunk && c.id != linearColourBytesChunk) || c.end - c.data < 3) continue;
        for (int k = 0; k < 3; ++k) {
            const uint8_t byte = parse.file[c.data + k];
            rgb[k] = byte / 255.0f;
            if (byte != 0) parse.colourSeen = true;
        }
    }
}

// The percentage is used as the opacity itself; 10 when the chunk holds no integer one.
float readOpacity(const Parse &parse, const Chunk &transparency) {
    int percent = 10;
    size_t pos = transparency.data;
    Chunk c;
    while (nextChunk(parse.file, pos, transparency.end, c)) {
        if (c.id == percentChunk && c.end - c.data >= 2) percent = u16(parse.file + c.data);
    }
    const float opacity = percent / 100.0f;
    return opacity < 0.01f ? 1.0f : opacity;
}

// Only the file name of texture map 1 is read, without its extension.
std::string readTextureName(const Parse &parse, const Chunk &map) {
    std::string name;
    size_t pos = map.data;
    Chunk c;
    while (nextChunk(parse.file, pos, map.end, c)) {
        if (c.id != textureFileChunk) continue;
        size_t at = c.data;
        name = readString(parse.file, at, c.end);
        name = name.substr(0, name.find('.'));
    }
    return name;
}

void readMaterial(Parse &parse, const Chunk &entry) {
    parse.materials.emplace_back();
    const size_t index = parse.materials.size() - 1;
    size_t pos = entry.data;
    Chunk c;
    while (nextChunk(parse.file, pos, entry.end, c)) {
        Material &material = parse.materials[index];
        size_t at = c.data;
        switch (c.id) {
        case materialNameChunk: material.name = readString(parse.file, at, c.end); break;
        case diffuseChunk: readColour(parse, c, material.diffuse); break;
        case specularChunk: readColour(parse, c, material.specular); break;
        case transparencyChunk: material.opacity = readOpacity(parse, c); break;
        case textureMapChunk: material.texture = readTextureName(parse, c); break;
        default: break;
        }
    }
}

void readMaterialGroup(Parse &parse, Mesh &mesh, const Chunk &c) {
    size_t pos = c.data;
    const std::string name = readString(parse.file, pos, c.end);
    MaterialGroup group;
    for (size_t i = 0; i < parse.materials.size(); ++i) {
        if (parse.materials[i].name == name) {
            group.material = static_cast<int>(i);
            break;
        }
    }
    const size_t count = readCount(parse.file, pos, c.end, 2);
    group.faces.resize(count);
    for (size_t i = 0; i < count; ++i) group.faces[i] = u16(parse.file + pos + 2 * i);
    mesh.materialGroups.push_back(std::move(group));
}

// The face list's material groups follow its faces inside it; the walk goes on from the
// end of the faces, so they are met like siblings of the face list.
void readMesh(Parse &parse, const std::string &name, const Chunk &meshChunk) {
    parse.meshes.push_back(Mesh{name, {}, {}, {}, {}});
    Mesh &mesh = parse.meshes.back();
    const uint8_t *file = parse.file;
    size_t pos = meshChunk.data;
    Chunk c;
    while (nextChunk(file, pos, meshChunk.end, c)) {
        size_t at = c.data;
        switch (c.id) {
        case vertexListChunk: {
            const size_t count = readCount(file, at, c.end, 12);
            mesh.vertices.resize(count);
            for (size_t i = 0; i < count; ++i, at += 12) {
                mesh.vertices[i] = {f32(file + at), f32(file + at + 4), f32(file + at + 8)};
            }
            break;
        }
        case faceListChunk: {
            const size_t count = readCount(file, at, c.end, 8);
            mesh.faces.resize(count * 3);
            for (size_t i = 0; i < count; ++i, at += 8) {
                for (int k = 0; k < 3; ++k) mesh.faces[i * 3 + k] = u16(file + at + 2 * k);
            }
            pos = at;
            break;
        }
        case materialGroupChunk: readMaterialGroup(parse, mesh, c); break;
        case texCoordChunk: {
            const size_t count = readCount(file, at, c.end, 8);
            mesh.texCoords.resize(count);
            for (size_t i = 0; i < count; ++i, at += 8) mesh.texCoords[i] = {f32(file + at), f32(file + at + 4)};
            break;
        }
        default: break;  // the local axis matrix (0x4160) among others: vertices are used as stored
        }
    }
}

void readNamedObject(Parse &parse, const Chunk &object) {
    size_t pos = object.data;
    std::string name = readString(parse.file, pos, object.end);
    name.resize(std::min(name.size(), objectNameLength));
    Chunk c;
    while (nextChunk(parse.file, pos, object.end, c)) {
        if (c.id == triangleMeshChunk) readMesh(parse, name, c);
    }
}

void readEditor(Parse &parse, const Chunk &editor) {
    size_t pos = editor.data;
    Chunk c;
    while (nextChunk(parse.file, pos, editor.end, c)) {
        if (c.id == namedObjectChunk) readNamedObject(parse, c);
        else if (c.id == materialChunk) readMaterial(parse, c);
    }
}

// Appends the face's triangle when its vertices lie inside the mesh.
void addFace(const Mesh &mesh, size_t face, FaceSet &set) {
    const uint16_t *corner = &mesh.faces[face * 3];
    if (std::max({corner[0], corner[1], corner[2]}) >= mesh.vertices.size()) return;
    set.allIndices.insert(set.allIndices.end(), corner, corner + 3);
}

// One face set per material group that names a known material and keeps a face, then one
// without a material for the faces that no material group lists.
void buildFaceSets(const Parse &parse, const Mesh &mesh, MeshGroup &group) {
    const size_t faceCount = mesh.faces.size() / 3;
    std::vector<bool> listed(faceCount);
    for (const MaterialGroup &materialGroup : mesh.materialGroups) {
        for (uint16_t face : materialGroup.faces) {
            if (face < faceCount) listed[face] = true;
        }
    }
    for (const MaterialGroup &materialGroup : mesh.materialGroups) {
        if (materialGroup.material < 0) continue;
        FaceSet set;
        for (uint16_t face : materialGroup.faces) {
            if (face < faceCount) addFace(mesh, face, set);
        }
        if (set.allIndices.empty()) continue;
        const Material &material = parse.materials[materialGroup.material];
        for (int k = 0; k < 3; ++k) {
            set.diffuse[k] = material.diffuse[k];
            set.ambient[k] = 0;
            set.specular[k] = material.specular[k];
        }
        set.diffuse[3] = set.ambient[3] = set.specular[3] = material.opacity;
        set.textureName = material.texture;
        group.faceSets.push_back(std::move(set));
    }
    FaceSet unlisted;
    for (size_t face = 0; face < faceCount; ++face) {
        if (!listed[face]) addFace(mesh, face, unlisted);
    }
    if (unlisted.allIndices.empty()) return;
    setDefaultMaterial(unlisted);
    group.faceSets.push_back(std::move(unlisted));
}

}  // namespace

bool parse3ds(const uint8_t *data, size_t size, std::vector<MeshGroup> &groups) {
    groups.clear();
    Parse parse{data, {}, {}, false};
    size_t pos = 0;
    Chunk main;
    if (!nextChunk(data, pos, size, main) || main.id != mainChunk) return false;
    pos = main.data;
    Chunk c;
    while (nextChunk(data, pos, main.end, c)) {
        if (c.id == editorChunk) readEditor(parse, c);
    }
    // A file whose colours are all black is shown white.
    if (!parse.colourSeen) {
        for (Material &material : parse.materials) std::fill_n(material.diffuse, 3, 1.0f);
    }

    groups.resize(parse.meshes.size());
    for (size_t i = 0; i < parse.meshes.size(); ++i) {
        Mesh &mesh = parse.meshes[i];
        MeshGroup &group = groups[i];
        mesh.name.copy(group.name, groupNameLength);
        buildFaceSets(parse, mesh, group);
        group.positions = std::move(mesh.vertices);
        group.texCoords = std::move(mesh.texCoords);
        completeGroup(group);
    }
    return true;
}

bool read3ds(cObject &object, const std::string &path) {
    std::vector<uint8_t> data;
    if (!readDataFile(path, meshFileLimit, data)) return false;
    std::vector<MeshGroup> groups;
    if (!parse3ds(data.data(), data.size(), groups)) return false;
    installGroups(object, std::move(groups));
    loadFaceSetTextures(object);
    computeNormals(object);
    return true;
}

}  // namespace tessary
