// Object placement and derived mesh data: the object matrix and world boxes, the draw-time
// transform, bounding boxes, face and vertex normals, tangent frames and permanent scaling.
// Main thread. Works in place on the object's arrays.
#include <cmath>

#include "core/engine.h"
#include "scene/object.h"

namespace tessary {

namespace {

constexpr float boxStart = 65535.0f;  // extremes start here, so an empty box adds nothing

// Divides by the length; a zero vector stays zero.
Vec3 normalized(Vec3 v) {
    // Takes the length before dividing, so the zero cross product of a degenerate triangle comes
    // back as a zero vector instead of NaN. computeNormals and computeTangentFrames rely on this.
    const float length = std::sqrt(dot(v, v));
    return length != 0 ? v * (1.0f / length) : v;
}

struct Extremes {
    Vec3 min{boxStart, boxStart, boxStart};
    Vec3 max{-boxStart, -boxStart, -boxStart};

    // A point is merged as a box whose two corners coincide. std::fmin and std::fmax return the
    // other operand when one is NaN, so a NaN coordinate leaves the extremes as they were.
    void add(Vec3 p) { merge({p, p}); }
    void merge(const Extremes &other) {
        min = {std::fmin(min.x, other.min.x), std::fmin(min.y, other.min.y), std::fmin(min.z, other.min.z)};
        max = {std::fmax(max.x, other.max.x), std::fmax(max.y, other.max.y), std::fmax(max.z, other.max.z)};
    }
};

CornerBox cornersOf(const Extremes &e) {
    // The first four corners go round the face at the largest z, the last four round the face at
    // the smallest z in the same order, so corners i and i + 4 differ only in z.
    const Vec3 lo = e.min, hi = e.max;
    return CornerBox{{{
        {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
        {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z},
    }}};
}

CornerBox transformBox(const float m[16], const CornerBox &box) {
    CornerBox out;
    // Each corner is moved by itself, so after a rotation the result is a tilted box, not an
    // axis-aligned one. Code that needs axis bounds has to take the extremes of the eight corners
    // again.
    for (size_t i = 0; i < box.corners.size(); ++i) {
        const Vec3 c = box.corners[i];
        out.corners[i] = {m[0] * c.x + m[4] * c.y + m[8] * c.z + m[12], m[1] * c.x + m[5] * c.y + m[9] * c.z + m[13],
                          m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]};
    }
    return out;
}

// Column-major product a · b of two 4 x 4 matrices.
void multiply(const double a[16], const double b[16], double out[16]) {
    // The result is written while a and b are still being read, so out must be a separate array
    // from both. rebuildMatrix therefore multiplies into a scratch array and copies back.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    }
}

// The matrix glRotatef builds for an angle in degrees about one axis (0 x, 1 y, 2 z).
void axisRotation(double degrees, int axis, double out[16]) {
    const double c = std::cos(degrees * degreesToRadians), s = std::sin(degrees * degreesToRadians);
    // For axis 0 this gives a = 1 and b = 2, so the cosines land in elements 5 and 10, the sine in
    // 6 and its negative in 9. For axis 1 the plane is z, x and the sine lands in 8.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // the plane that turns
    for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1 : 0;
    out[a * 4 + a] = c;
    out[b * 4 + b] = c;
    out[a * 4 + b] = s;
    out[b * 4 + a] = -s;
}

// The corners of one triangle seen from corner k, as the tangent frame takes them:
// (previous, this, next) vertex indices.
struct CornerView {
    uint16_t previous, self, next;
};

}  // namespace

// Builds translation · Rx · Ry · Rz, the order pushTransform issues to the GL, so boxes and light
// positions agree with what is drawn; change both together. The draw-time scale is not part of it.
// Call it after any change of position, rotation or local boxes. The product is kept in double and
// narrowed to float once at the end.
void rebuildMatrix(cObject &object) {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, object.position.x, object.position.y, object.position.z, 1};
    const float angles[3] = {object.rotation.x, object.rotation.y, object.rotation.z};
    for (int axis = 0; axis < 3; ++axis) {
        double turn[16], product[16];
        axisRotation(angles[axis], axis, turn);
        multiply(m, turn, product);
        std::copy(product, product + 16, m);
    }
    std::copy(m, m + 16, object.matrix);

    // World boxes are derived from the local ones, so computeBoxes has to run first when the
    // vertices have changed.
    object.worldBox = transformBox(object.matrix, object.localBox);
    for (MeshGroup &group : object.groups) group.worldBox = transformBox(object.matrix, group.localBox);
}

// Subtracts the translation, then multiplies by the transposed rotation, which is its inverse
// because the matrix holds no scale. With the object at (10, 0, 0) turned 90 degrees about z, the
// world point (10, 5, 0) gives d = (0, 5, 0) and the result (5, 0, 0). It reads the stored matrix,
// so rebuildMatrix must have run since the last move.
Vec3 worldToObject(const cObject &object, const Vec3 &point) {
    const float *m = object.matrix;
    const Vec3 d = point - Vec3{m[12], m[13], m[14]};
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

// Leaves one matrix pushed, which the caller must pop. Mode 0 places the object under the current
// matrix, mode 1 or a negative mode takes the camera translation off first, and mode 2 or above
// drops the current matrix altogether.
void pushTransform(const cObject &object) {
    glPushMatrix();
    if (object.fixedMode == 1 || object.fixedMode < 0) {
        const Vec3 eye = object.engine->cameraTranslation;
        glTranslatef(-eye.x, -eye.y, -eye.z);
    } else if (object.fixedMode >= 2) {
        glLoadIdentity();
    }
    glTranslatef(object.position.x, object.position.y, object.position.z);
    glRotatef(object.rotation.x, 1, 0, 0);
    glRotatef(object.rotation.y, 0, 1, 0);
    glRotatef(object.rotation.z, 0, 0, 1);
}

// Coordinates are truncated toward zero before they count, so boxes hold whole numbers.
void computeBoxes(cObject &object) {
    Extremes all;
    for (MeshGroup &group : object.groups) {
        Extremes extremes;
        // Truncation turns an extent from -2.7 to 3.9 into -2 to 3.
        for (const Vec3 &p : group.positions) extremes.add({std::trunc(p.x), std::trunc(p.y), std::trunc(p.z)});
        group.localBox = cornersOf(extremes);
        // The object's box comes from the group extremes, so the vertices are walked once. World
        // boxes stay as they were until rebuildMatrix runs.
        all.merge(extremes);
    }
    object.localBox = cornersOf(all);
}

// Gives each triangle a unit normal and each vertex the mean of the normals of the triangles that
// use it. Only GL_CW flips the direction; any other front face setting counts as
// counter-clockwise. It walks allIndices, which must hold three entries per triangle, and not the
// list of triangles being drawn.
void computeNormals(cObject &object) {
    const bool clockwise = object.frontFace == GL_CW;
    std::vector<int32_t> uses;
    for (MeshGroup &group : object.groups) {
        const std::vector<Vec3> &p = group.positions;
        group.normals.assign(p.size(), Vec3{});
        uses.assign(p.size(), 0);
        for (FaceSet &set : group.faceSets) {
            set.faceNormals.resize(set.triangleCount);
            const uint16_t *index = set.allIndices.data();
            for (int32_t t = 0; t < set.triangleCount; ++t, index += 3) {
                Vec3 n = normalized(cross(p[index[1]] - p[index[0]], p[index[2]] - p[index[0]]));
                if (clockwise) n = n * -1.0f;
                set.faceNormals[t] = n;
                for (int k = 0; k < 3; ++k) {
                    // A degenerate triangle adds a zero normal but still counts as a use, which
                    // shortens the mean. Two faces with normals (0, 0, 1) and (1, 0, 0) give (0.5,
                    // 0, 0.5).
                    group.normals[index[k]] = group.normals[index[k]] + n;
                    ++uses[index[k]];
                }
            }
        }
        // The mean is not normalised again; a vertex no triangle uses keeps a zero normal.
        for (size_t k = 0; k < p.size(); ++k) {
            if (uses[k] != 0) group.normals[k] = group.normals[k] * (1.0f / static_cast<float>(uses[k]));
        }
    }
    // Comes last because the tangent frames are checked against the vertex normals just computed.
    computeTangentFrames(object);
}

void computeTangentFrames(cObject &object) {
    // Returning here leaves the tangent arrays as they were, so the frames need computing once
    // both conditions hold. Beyond this point each position needs a texture coordinate of the same
    // index.
    if (!object.engine->dot3Specular || !object.usesNormalMaps) return;
    const bool clockwise = object.frontFace == GL_CW;
    std::vector<int32_t> uses;
    for (MeshGroup &group : object.groups) {
        const std::vector<Vec3> &p = group.positions;
        const std::vector<TexCoord> &uv = group.texCoords;
        group.tangents.assign(p.size(), Vec3{});
        group.binormals.assign(p.size(), Vec3{});
        uses.assign(p.size(), 0);
        for (const FaceSet &set : group.faceSets) {
            const uint16_t *index = set.allIndices.data();
            for (int32_t t = 0; t < set.triangleCount; ++t, index += 3) {
                // Each view is a cyclic shift of the triangle, so the winding is the same from all
                // three corners.
                const CornerView corners[3] = {
                    {index[2], index[0], index[1]}, {index[0], index[1], index[2]}, {index[1], index[2], index[0]}};
                for (const CornerView &c : corners) {
                    const Vec3 e1 = p[c.previous] - p[c.self], e2 = p[c.next] - p[c.self];
                    const float ds1 = uv[c.previous].s - uv[c.self].s, dt1 = uv[c.previous].t - uv[c.self].t;
                    const float ds2 = uv[c.next].s - uv[c.self].s, dt2 = uv[c.next].t - uv[c.self].t;
                    // With this corner at the origin and (0, 0), next at (1, 0, 0) with (1, 0) and
                    // previous at (0, 1, 0) with (0, 1), the tangent is (1, 0, 0) and the binormal
                    // (0, 1, 0). Only the direction is kept, and texture coordinates that all
                    // coincide give zero vectors.
                    Vec3 tangent = normalized(e1 * dt2 - e2 * dt1) * -1.0f;
                    Vec3 binormal = normalized(e1 * ds2 - e2 * ds1);
                    if (clockwise) {
                        tangent = tangent * -1.0f;
                        binormal = binormal * -1.0f;
                    }
                    // Keep the frame right-handed about the vertex normal.
                    if (dot(group.normals[c.self], cross(tangent, binormal)) < 0) {
                        tangent = tangent * -1.0f;
                        binormal = binormal * -1.0f;
                    }
                    group.tangents[c.self] = group.tangents[c.self] + tangent;
                    group.binormals[c.self] = group.binormals[c.self] + binormal;
                    ++uses[c.self];
                }
            }
        }
        for (size_t k = 0; k < p.size(); ++k) {
            // A vertex outside all triangles keeps its zero frame, and skipping it avoids a
            // division by zero.
            if (uses[k] == 0) continue;
            const float share = 1.0f / static_cast<float>(uses[k]);
            group.tangents[k] = group.tangents[k] * share;
            group.binormals[k] = group.binormals[k] * share;
        }
    }
}

// Multiplies the stored positions themselves, so calls accumulate: 2 and then 3 gives six times
// the size, and a factor of 0 cannot be undone.
void scaleMesh(cObject &object, float sx, float sy, float sz) {
    for (MeshGroup &group : object.groups) {
        for (Vec3 &p : group.positions) p = {p.x * sx, p.y * sy, p.z * sz};
    }
    // The order matters: local boxes feed the world boxes in rebuildMatrix, and the normals must
    // be ready before the buffers are refreshed.
    computeBoxes(object);
    rebuildMatrix(object);
    computeNormals(object);
    refreshBuffers(object, 1);
    // Makes the next draw that may do so run the visibility test again.
    object.update = true;
}

}  // namespace tessary
