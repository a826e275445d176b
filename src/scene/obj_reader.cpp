// Wavefront OBJ reader. Any thread for the parser, main thread for readObj.
// The file is read in blocks of whole lines; groups are closed as the lines go by, so the
// reader holds one block and the group being read besides the finished groups.
#include "scene/obj_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/data_file.h"

namespace tessary {

namespace {

constexpr size_t blockSize = 256 * 1024;

// The group being read: what the lines since the last group break gave.
struct ObjScanner {
    std::vector<Vec3> positions;
    std::vector<TexCoord> texCoords;
    std::vector<uint16_t> indices;  // rebased vertex indices of the faces kept, 3 per face
    int64_t vertexBase = 0;         // from the group's first face: its first number - 1
    bool hasTexCoords = false;      // a "vt" line since the last group break
    bool facesSeen = false;         // an "f" line since the last group break
    std::vector<MeshGroup> groups;  // finished groups
};

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

const char *skipBlanks(const char *p, const char *end) {
    while (p < end && isBlank(*p)) ++p;
    return p;
}

const char *nextLine(const char *p, const char *end) {
    while (p < end && !isLineEnd(*p)) ++p;
    return p < end ? p + 1 : end;
}

// One "%f" conversion confined to the line: leading blanks, an optional sign, a decimal
// number, "inf" or "nan". False (nothing consumed) when no number starts here.
bool readFloat(const char *&p, const char *end, float &value) {
    const char *start = skipBlanks(p, end);
    const char *digits = start < end && *start == '+' ? start + 1 : start;
    if (digits < end && (*digits == '+' || (*digits == '-' && digits != start))) return false;
    const auto [next, error] = std::from_chars(digits, end, value);
    if (error == std::errc::invalid_argument) return false;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a float: what strtof makes of it (infinity or zero).
        char copy[64] = {};
        std::memcpy(copy, digits, std::min<size_t>(next - digits, sizeof copy - 1));
        value = std::strtof(copy, nullptr);
    }
    p = next;
    return true;
}

// One "%d" conversion confined to the line. Numbers beyond the int32 range saturate: no
// group can hold them anyway.
bool readInt(const char *&p, const char *end, int64_t &value) {
    const char *q = skipBlanks(p, end);
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q >= end || *q < '0' || *q > '9') return false;
    int64_t n = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) n = std::min<int64_t>(n * 10 + (*q - '0'), INT32_MAX + int64_t(1));
    value = negative ? -n : n;
    p = q;
    return true;
}

// Reads numbers by a scanf-like pattern: 'f' a float, 'd' an integer, ' ' any blanks, other
// characters must match. Stops at the first mismatch; the values not reached stay 0.
template <typename T>
void scanPattern(const char *&p, const char *end, const char *pattern, T *values) {
    for (; *pattern; ++pattern) {
        const char want = *pattern;
        if (want == ' ') {
            p = skipBlanks(p, end);
        } else if (want == 'f' || want == 'd') {
            bool ok;
            if constexpr (std::is_same_v<T, float>) ok = readFloat(p, end, *values);
            else ok = readInt(p, end, *values);
            if (!ok) return;
            ++values;
        } else if (p < end && *p == want) {
            ++p;
        } else {
            return;
        }
    }
}

// Ends the group: rebased faces become its one face set.
void closeGroup(ObjScanner &s) {
    MeshGroup group;
    if (s.positions.size() > maxGroupVertices) s.positions.resize(maxGroupVertices);
    group.positions = std::move(s.positions);
    group.texCoords = std::move(s.texCoords);
    FaceSet set;
    set.allIndices = std::move(s.indices);
    // Ambient white, diffuse and specular black, opaque: the script sets real colours.
    constexpr float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    std::copy_n(white, 4, set.ambient);
    std::copy_n(black, 4, set.diffuse);
    std::copy_n(black, 4, set.specular);
    group.faceSets.push_back(std::move(set));
    completeGroup(group);
    s.groups.push_back(std::move(group));

    s.positions.clear();
    s.texCoords.clear();
    s.indices.clear();
    s.hasTexCoords = s.facesSeen = false;
}

// "v x y z", "vt s t"; any other "v" line is skipped.
void readVertexLine(ObjScanner &s, const char *&p, const char *end) {
    if (p >= end) return;
    if (*p == ' ') {
        float xyz[3] = {};
        scanPattern(++p, end, "f f f", xyz);
        s.positions.push_back({xyz[0], xyz[1], xyz[2]});
    } else if (*p == 't') {
        float st[2] = {};
        scanPattern(++p, end, "f f", st);
        s.texCoords.push_back({st[0], st[1]});
        s.hasTexCoords = true;
    }
}

// "f a b c", or "f a/ta b/tb c/tc" once the group has texture coordinates. The first face
// of a group is taken to start at the group's first vertex (numbers count across the file);
// faces that then reach outside the group's vertices are dropped.
void readFace(ObjScanner &s, const char *&p, const char *end) {
    int64_t numbers[6] = {};
    int64_t vertex[3];
    if (s.hasTexCoords) {
        scanPattern(p, end, "d/d d/d d/d", numbers);
        vertex[0] = numbers[0], vertex[1] = numbers[2], vertex[2] = numbers[4];
    } else {
        scanPattern(p, end, "d d d", numbers);
        std::copy_n(numbers, 3, vertex);
    }
    if (!s.facesSeen) s.vertexBase = vertex[0] != 1 ? vertex[0] - 1 : 0;
    s.facesSeen = true;

    const int64_t limit = static_cast<int64_t>(std::min<size_t>(s.positions.size(), maxGroupVertices));
    uint16_t index[3];
    for (int k = 0; k < 3; ++k) {
        const int64_t i = vertex[k] - s.vertexBase - 1;
        if (i < 0 || i >= limit) return;
        index[k] = static_cast<uint16_t>(i);
    }
    s.indices.insert(s.indices.end(), index, index + 3);
}

// Scans whole lines; end falls at a line end or at the end of the text.
void scanLines(ObjScanner &s, const char *p, const char *end) {
    while (p < end) {
        const char c = *p++;
        if (isLineEnd(c)) continue;
        if (c == 'f') {
            readFace(s, p, end);
        } else if (c == 'v') {
            if (s.facesSeen) closeGroup(s);
            readVertexLine(s, p, end);
        }
        p = nextLine(p, end);
    }
}

}  // namespace

void parseObj(const char *text, size_t size, std::vector<MeshGroup> &groups) {
    ObjScanner s;
    scanLines(s, text, text + size);
    closeGroup(s);
    groups = std::move(s.groups);
}

bool readObj(cObject &object, const std::string &path) {
    FILE *file = openDataFile(path, meshFileLimit);
    if (!file) return false;
    ObjScanner s;
    std::vector<char> block(blockSize);
    size_t held = 0;  // bytes of an unfinished line carried to the front of the block
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
        const size_t filled = held + got;
        if (got == 0) {
            ok = !std::ferror(file);
            scanLines(s, block.data(), block.data() + filled);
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
        scanLines(s, block.data(), block.data() + whole);
        held = filled - whole;
        std::memmove(block.data(), block.data() + whole, held);
    }
    std::fclose(file);
    if (!ok) return false;
    closeGroup(s);
    installGroups(object, std::move(s.groups));
    computeNormals(object);
    return true;
}

}  // namespace tessary
