// Wavefront OBJ reader. Any thread for the parser, main thread for readObj.
// The file is read in blocks of whole lines. Positions, texture coordinates and normals are
// kept for the whole file, since faces may name any of them; each group gets vertices of
// its own, one per distinct (position, texture coordinate, normal) its faces use. The
// vertex lines read inside a group (up to the group's first face) are its own vertices and
// keep their file order, with the group's k-th "vt" line paired to its k-th "v" line until a
// face pairs them otherwise; other vertices follow in the order the faces first use them.
#include "scene/obj_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "core/data_file.h"
#include "core/engine.h"
#include "platform/platform.h"
#include "scene/obj_text.h"

namespace tessary {

namespace {

using namespace objtext;

constexpr size_t blockSize = 256 * 1024;
// Face sets one object may hold. Each group has at least one, and every group and set costs
// records and GL buffers of its own, so a file of many tiny groups or materials would cost
// far more memory than its size; past the cap, faces stay in the current group and new
// materials in its last set. Groups made because one would need too many vertices are
// made whatever the cap.
constexpr size_t maxFaceSets = 4096;
constexpr size_t maxLibraries = 64;  // distinct mtllib names looked up
constexpr int chainLimit = 64;       // vertices of one position compared before another is made
constexpr int32_t none = -1;
constexpr int32_t unclaimed = -2;    // texture coordinate of an own vertex no face has used yet
constexpr size_t groupNameLimit = sizeof(MeshGroup::name) - 1;

// A face corner, its numbers resolved to indices into the file's lists.
struct Corner {
    uint32_t position;
    int32_t texCoord;  // none when the corner gives none
    int32_t normal;    // none when the corner gives none
};

// A vertex of the group being read.
struct GroupVertex {
    uint32_t position;  // index into the file's positions
    int32_t texCoord;   // index into the file's texture coordinates, none, or unclaimed
    int32_t normal;     // index into the file's normals, or none
    int32_t next;       // another vertex of this group at the same position, or none
};

struct SetBeingRead {
    int material;                  // material number, none for no material
    std::vector<uint16_t> indices;  // three vertex indices of the group per triangle
};

class ObjScanner {
public:
    explicit ObjScanner(ObjMesh &mesh) : mesh_(mesh) {}

    // Scans whole lines; end falls at a line end or at the end of the text.
    void scan(const char *p, const char *end) {
        forEachLine(p, end, [this](const char *line, const char *stop) { readLine(skipBlanks(line, stop), stop); });
    }

    // Ends the text: the last group is kept when it holds anything, or when it is the only one.
    void finish() {
        if (facesSeen_ || positions_.size() > ownStart_ || mesh_.groups.empty()) finishGroup();
    }

private:
    void readLine(const char *p, const char *end) {
        if (p >= end) return;
        if (*p == 'v') {
            // A vertex line after faces starts a new group, as lines of one object follow
            // each other.
            if (facesSeen_ && !full()) finishGroup();
            readVertexLine(p + 1, end);
        } else if (startsWord(p, end, "f")) {
            readFace(p, end);
        } else if (startsWord(p, end, "o") || startsWord(p, end, "g")) {
            startGroup(trimmed(p, end));
        } else if (startsWord(p, end, "usemtl")) {
            useMaterial(trimmed(p, end));
        } else if (startsWord(p, end, "mtllib")) {
            addLibraries(p, end);
        }
    }

    // "v x y z", "vt s t", "vn x y z"; values that fail to parse are 0.
    void readVertexLine(const char *p, const char *end) {
        float values[3] = {};
        if (p < end && isBlank(*p)) {
            readFloats(p, end, values, 3);
            positions_.push_back({values[0], values[1], values[2]});
        } else if (startsWord(p, end, "t")) {
            readFloats(p, end, values, 2);
            texCoords_.push_back({values[0], values[1]});
        } else if (startsWord(p, end, "n")) {
            readFloats(p, end, values, 3);
            normals_.push_back({values[0], values[1], values[2]});
        }
    }

    // A face of three or more corners "v", "v/vt", "v//vn" or "v/vt/vn", drawn as the fan of
    // triangles around its first corner. Corners end at the first word that is no number.
    void readFace(const char *p, const char *end) {
        if (!facesSeen_) fixOwnVertices();
        facesSeen_ = true;
        corners_.clear();
        faceHasNormals_ = true;
        for (p = skipBlanks(p, end); p < end && (*p == '-' || *p == '+' || (*p >= '0' && *p <= '9'));
             p = skipBlanks(p, end)) {
            Corner corner;
            if (!readCorner(p, end, corner)) return;
            faceHasNormals_ = faceHasNormals_ && corner.normal != none;
            corners_.push_back(corner);
        }
        if (corners_.size() < 3) return;
        everyCornerHasNormal_ = everyCornerHasNormal_ && faceHasNormals_;
        if (usedBy_.size() < positions_.size()) {
            usedBy_.resize(positions_.size());
            firstVertex_.resize(positions_.size());
        }
        addPolygon();
    }

    // One corner; false when it is malformed or its position number names no position read.
    bool readCorner(const char *&p, const char *end, Corner &corner) {
        int64_t numbers[3];
        bool given[3] = {};
        given[0] = readInt(p, end, numbers[0]);
        for (int k = 1; k < 3 && p < end && *p == '/'; ++k) {
            ++p;
            if (p < end && *p != '/' && !isBlank(*p)) given[k] = readInt(p, end, numbers[k]);
        }
        if (!given[0] || (p < end && !isBlank(*p))) return false;
        const int32_t position = resolve(numbers[0], positions_.size());
        if (position == none) return false;
        corner.position = static_cast<uint32_t>(position);
        corner.texCoord = given[1] ? resolve(numbers[1], texCoords_.size()) : none;
        corner.normal = given[2] ? resolve(numbers[2], normals_.size()) : none;
        return true;
    }

    // An OBJ number (from 1, or negative counting back from the last) as an index into a
    // list of count entries; none when it names no entry.
    static int32_t resolve(int64_t number, size_t count) {
        const int64_t index = number > 0 ? number - 1 : static_cast<int64_t>(count) + number;
        return number != 0 && index >= 0 && index < static_cast<int64_t>(count) && index <= INT32_MAX
                   ? static_cast<int32_t>(index)
                   : none;
    }

    // The fan of the face's corners goes to the set of the current material.
    void addPolygon() {
        cornerVertices_.clear();
        for (const Corner &corner : corners_) {
            const int32_t v = vertexFor(corner);
            if (v == none) break;
            cornerVertices_.push_back(static_cast<uint16_t>(v));
        }
        if (cornerVertices_.size() < corners_.size()) {  // the group fills up within this face
            for (size_t i = 1; i + 1 < corners_.size(); ++i) addTriangle(corners_[0], corners_[i], corners_[i + 1]);
            return;
        }
        std::vector<uint16_t> &indices = currentSet().indices;
        for (size_t i = 1; i + 1 < cornerVertices_.size(); ++i) {
            indices.insert(indices.end(), {cornerVertices_[0], cornerVertices_[i], cornerVertices_[i + 1]});
        }
    }

    // A triangle goes to the set of the current material; when the group cannot take its
    // vertices, the group is finished and the triangle starts the next one.
    void addTriangle(const Corner &a, const Corner &b, const Corner &c) {
        for (;;) {
            const int32_t i = vertexFor(a), j = vertexFor(b), k = vertexFor(c);
            if (i != none && j != none && k != none) {
                std::vector<uint16_t> &indices = currentSet().indices;
                indices.insert(indices.end(), {uint16_t(i), uint16_t(j), uint16_t(k)});
                return;
            }
            // The next group goes on with this face: it has no own vertices.
            finishGroup();
            facesSeen_ = true;
            everyCornerHasNormal_ = faceHasNormals_;
        }
    }

    // The group's vertex for a corner: a vertex at the corner's position whose texture
    // coordinate and normal match those the corner gives, else a new one; none when the
    // group is full.
    int32_t vertexFor(const Corner &corner) {
        const uint32_t p = corner.position;
        int32_t first = none;
        if (usedBy_[p] == serial_) {
            first = firstVertex_[p];
            int steps = 0;
            for (int32_t i = first; i != none && steps < chainLimit; i = vertices_[i].next, ++steps) {
                GroupVertex &v = vertices_[i];
                if (v.texCoord == unclaimed) {
                    v.texCoord = texCoordOf(corner);
                    v.normal = corner.normal;
                    return i;
                }
                if ((corner.texCoord == none || corner.texCoord == v.texCoord) &&
                    (corner.normal == none || corner.normal == v.normal)) {
                    return i;
                }
            }
        }
        if (vertices_.size() >= maxGroupVertices) return none;
        const int32_t index = static_cast<int32_t>(vertices_.size());
        vertices_.push_back({p, texCoordOf(corner), corner.normal, none});
        if (first == none) {
            usedBy_[p] = serial_;
            firstVertex_[p] = index;
        } else {  // right after the first, where the next corner looks soonest
            vertices_[index].next = vertices_[first].next;
            vertices_[first].next = index;
        }
        return index;
    }

    // The texture coordinate paired with a position: the group's k-th "vt" line for its k-th
    // own vertex, none for other positions.
    int32_t pairedTexCoord(uint32_t position) const {
        const size_t k = position - ownStart_;
        return position >= ownStart_ && k < ownCount_ && ownTexStart_ + k < ownTexEnd_
                   ? static_cast<int32_t>(ownTexStart_ + k)
                   : none;
    }
    int32_t texCoordOf(const Corner &corner) const {
        return corner.texCoord != none ? corner.texCoord : pairedTexCoord(corner.position);
    }

    // At the group's first face (or its end): the positions read since the group started
    // become its first vertices, when they fit.
    void fixOwnVertices() {
        const size_t span = positions_.size() - ownStart_;
        ownCount_ = span <= maxGroupVertices ? span : 0;
        ownTexEnd_ = texCoords_.size();
        usedBy_.resize(positions_.size());
        firstVertex_.resize(positions_.size());
        for (size_t k = 0; k < ownCount_; ++k) {
            vertices_.push_back({static_cast<uint32_t>(ownStart_ + k), unclaimed, none, none});
            usedBy_[ownStart_ + k] = serial_;
            firstVertex_[ownStart_ + k] = static_cast<int32_t>(k);
        }
    }

    SetBeingRead &currentSet() {
        if (currentSet_ == none) currentSet_ = setFor(material_);
        return sets_[currentSet_];
    }

    int32_t setFor(int material) {
        const size_t slot = static_cast<size_t>(material + 1);
        if (setUsedBy_[slot] == serial_) return setIndex_[slot];
        if (!sets_.empty() && faceSetsDone_ + sets_.size() >= maxFaceSets) return static_cast<int32_t>(sets_.size() - 1);
        sets_.push_back({material, {}});
        setUsedBy_[slot] = serial_;
        setIndex_[slot] = static_cast<int32_t>(sets_.size() - 1);
        return setIndex_[slot];
    }

    // No more groups may start: the current one would reach the face-set cap.
    bool full() const { return faceSetsDone_ + std::max<size_t>(sets_.size(), 1) >= maxFaceSets; }

    // "o name", "g name": a group with faces ends; one without faces takes the name.
    void startGroup(std::string_view name) {
        if (facesSeen_) {
            if (full()) return;
            finishGroup();
        }
        name_ = name.substr(0, groupNameLimit);
    }

    void useMaterial(std::string_view name) {
        int material = none;
        const auto found = mesh_.materialNumbers.find(std::string(name));
        if (found != mesh_.materialNumbers.end()) {
            material = found->second;
        } else if (mesh_.materialNumbers.size() < maxFaceSets) {
            material = static_cast<int>(mesh_.materialNumbers.size());
            mesh_.materialNumbers.emplace(name, material);
            setUsedBy_.push_back(0);
            setIndex_.push_back(none);
        }
        material_ = material;
        currentSet_ = none;
    }

    // "mtllib a.mtl b.mtl": each file by its name alone, looked up in the data folder later.
    void addLibraries(const char *p, const char *end) {
        std::vector<std::string> &libraries = mesh_.libraries;
        for (p = skipBlanks(p, end); p < end; p = skipBlanks(p, end)) {
            const char *word = p;
            while (p < end && !isBlank(*p)) ++p;
            std::string_view name(word, static_cast<size_t>(p - word));
            const size_t folder = name.find_last_of("/\\");
            if (folder != std::string_view::npos) name.remove_prefix(folder + 1);
            if (libraries.size() < maxLibraries && isDataFileName(std::string(name)) &&
                std::find(libraries.begin(), libraries.end(), name) == libraries.end()) {
                libraries.emplace_back(name);
            }
        }
    }

    // The group read so far becomes a MeshGroup; the next one starts empty, after it in the
    // file, with the same name and material.
    void finishGroup() {
        if (!facesSeen_) fixOwnVertices();
        MeshGroup group;
        name_.copy(group.name, groupNameLimit);
        const size_t count = vertices_.size();
        group.positions.resize(count);
        group.texCoords.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const GroupVertex &v = vertices_[i];
            group.positions[i] = positions_[v.position];
            const int32_t t = v.texCoord == unclaimed ? pairedTexCoord(v.position) : v.texCoord;
            if (t != none) group.texCoords[i] = texCoords_[t];
        }
        if (sets_.empty()) sets_.push_back({none, {}});
        for (const SetBeingRead &read : sets_) {
            FaceSet &set = group.faceSets.emplace_back();
            set.allIndices.assign(read.indices.begin(), read.indices.end());
            setDefaultMaterial(set);
            mesh_.setMaterials.push_back(read.material);
        }
        mesh_.fileNormals.push_back(everyCornerHasNormal_ && facesSeen_ ? fileNormals() : std::vector<Vec3>{});
        faceSetsDone_ += group.faceSets.size();
        mesh_.groups.push_back(std::move(group));

        ++serial_;
        vertices_.clear();
        sets_.clear();
        currentSet_ = none;
        facesSeen_ = false;
        everyCornerHasNormal_ = true;
        ownStart_ = positions_.size();
        ownTexStart_ = texCoords_.size();
        ownCount_ = 0;
    }

    // The normals the faces give, one per vertex, of unit length (zero for vertices no face uses).
    std::vector<Vec3> fileNormals() const {
        std::vector<Vec3> result(vertices_.size());
        for (size_t i = 0; i < vertices_.size(); ++i) {
            if (vertices_[i].normal == none) continue;
            const Vec3 n = normals_[vertices_[i].normal];
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (length > 0 && std::isfinite(length)) result[i] = {n.x / length, n.y / length, n.z / length};
        }
        return result;
    }

    ObjMesh &mesh_;
    // The whole file so far.
    std::vector<Vec3> positions_;
    std::vector<TexCoord> texCoords_;
    std::vector<Vec3> normals_;
    std::vector<uint32_t> usedBy_;      // per position: the serial of the last group that used it
    std::vector<int32_t> firstVertex_;  // per position: its first vertex in that group
    std::vector<uint32_t> setUsedBy_ = {0};    // per material number + 1: the last group with a set of it
    std::vector<int32_t> setIndex_ = {none};  // per material number + 1: that set
    size_t faceSetsDone_ = 0;           // face sets of the finished groups
    std::vector<Corner> corners_;       // of the face line being read
    std::vector<uint16_t> cornerVertices_;  // their vertices in the group
    bool faceHasNormals_ = true;        // every corner of that line has a normal
    int material_ = none;               // usemtl in force
    std::string name_;                  // o or g in force
    // The group being read.
    uint32_t serial_ = 1;               // counts groups; 0 means none in usedBy_ and setUsedBy_
    bool facesSeen_ = false;            // an "f" line since the group started
    bool everyCornerHasNormal_ = true;
    size_t ownStart_ = 0;               // first position read inside the group
    size_t ownTexStart_ = 0;            // first texture coordinate read inside the group
    size_t ownTexEnd_ = 0;              // texture coordinates read before its first face
    size_t ownCount_ = 0;               // own vertices: the first ownCount_ of vertices_
    std::vector<GroupVertex> vertices_;
    std::vector<SetBeingRead> sets_;
    int32_t currentSet_ = none;         // set of material_ in this group, none until looked up
};

// Scans the file in blocks of whole lines; false when it cannot be read. The scanner's lists
// of the whole file are gone when it returns.
bool scanFile(const std::string &path, ObjMesh &mesh) {
    FILE *file = openDataFile(path, meshFileLimit);
    if (!file) return false;
    ObjScanner scanner(mesh);
    std::vector<char> block(blockSize);
    size_t held = 0;  // bytes of an unfinished line carried to the front of the block
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
        const size_t filled = held + got;
        if (got == 0) {
            ok = !std::ferror(file);
            scanner.scan(block.data(), block.data() + filled);
            break;
        }
        // Scan up to the last line end; the rest of the block waits for its line to finish.
        size_t whole = filled;
        while (whole > 0 && !isLineEnd(block[whole - 1])) --whole;
        if (whole == 0) {
            held = filled;
            if (held == block.size()) block.resize(block.size() * 2);  // a line longer than the block
            continue;
        }
        scanner.scan(block.data(), block.data() + whole);
        held = filled - whole;
        std::memmove(block.data(), block.data() + whole, held);
    }
    std::fclose(file);
    scanner.finish();
    return ok;
}

// Reads the material libraries the file names, each file once. Only regular files are read
// (readDataFile): a name may stand for the folder itself (".") or for a pipe, which would never end.
std::vector<ObjMaterial> readLibraries(const Engine &engine, const ObjMesh &mesh) {
    std::vector<ObjMaterial> materials(mesh.materialNumbers.size());
    std::unordered_set<std::string> read;
    std::vector<uint8_t> bytes;
    for (const std::string &name : mesh.libraries) {
        const std::string path = platform::findInFolder(engine.dataFolder, name);
        if (path.empty() || !read.insert(path).second || !readDataFile(path, meshFileLimit, bytes)) continue;
        readMaterialLibrary(reinterpret_cast<const char *>(bytes.data()), bytes.size(), mesh.materialNumbers, materials);
    }
    return materials;
}

}  // namespace

void parseObj(const char *text, size_t size, ObjMesh &mesh) {
    mesh = ObjMesh{};
    {
        ObjScanner scanner(mesh);
        scanner.scan(text, text + size);
        scanner.finish();
    }
    for (MeshGroup &group : mesh.groups) completeGroup(group);
}

void applyMaterials(ObjMesh &mesh, const std::vector<ObjMaterial> &materials) {
    size_t next = 0;
    for (MeshGroup &group : mesh.groups) {
        for (FaceSet &set : group.faceSets) {
            const int number = mesh.setMaterials[next++];
            if (number == none || !materials[number].defined) continue;
            const ObjMaterial &m = materials[number];
            std::copy_n(m.ambient, 3, set.ambient);
            std::copy_n(m.diffuse, 3, set.diffuse);
            std::copy_n(m.specular, 3, set.specular);
            set.ambient[3] = set.diffuse[3] = set.specular[3] = m.opacity;
            set.textureName = m.texture;
        }
    }
}

bool readObj(cObject &object, const std::string &path) {
    ObjMesh mesh;
    if (!scanFile(path, mesh)) return false;
    for (MeshGroup &group : mesh.groups) completeGroup(group);
    applyMaterials(mesh, readLibraries(*object.engine, mesh));
    installGroups(object, std::move(mesh.groups));
    loadFaceSetTextures(object);
    computeNormals(object);
    for (size_t g = 0; g < object.groups.size(); ++g) {
        MeshGroup &group = object.groups[g];
        if (!mesh.fileNormals[g].empty()) group.normals = std::move(mesh.fileNormals[g]);
        // A material that lets light through is drawn in the transparent pass.
        for (FaceSet &set : group.faceSets) {
            if (set.diffuse[3] < 1) set.transparent = object.hasTransparency = true;
        }
    }
    return true;
}

}  // namespace tessary
