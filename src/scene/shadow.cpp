// Stencil shadows: neighbours, volume build, counting pass, shade quad and commands.
// Main thread, GL context current for everything that draws or records.
#include "scene/shadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/class_row.h"
#include "core/command_tables.h"
#include "core/engine.h"
#include "effects/instance_command.h"
#include "effects/screen_pass.h"
#include "scene/light.h"
#include "scene/object.h"

namespace tessary {

namespace {

// ---- Neighbours ----

constexpr int32_t noId = -1;

bool hasNaN(const Vec3 &p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }

// Equal floats give equal bits once -0 counts as 0.
uint32_t bitsOf(float f) {
    if (f == 0) f = 0;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Multiply and fold: every bit of every coordinate reaches the low bits that pick a slot.
uint32_t positionHash(const Vec3 &p) {
    uint64_t h = bitsOf(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ bitsOf(p.y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ bitsOf(p.z)) * 0x165667B19E3779F9ull;
    return uint32_t(h >> 32);
}

// Ids of the positions that 16-bit indices can reach: equal positions share one id, ids
// count from 0 in order of first appearance. A position with a NaN coordinate equals no
// position, itself included, and gets noId. Returns the number of ids.
int32_t positionIds(const std::vector<Vec3> &positions, std::vector<int32_t> &ids) {
    const size_t count = std::min<size_t>(positions.size(), maxGroupVertices + 1);
    size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    std::vector<int32_t> firstVertex(capacity, -1);  // open addressing, linear probing
    ids.assign(count, noId);
    int32_t next = 0;
    for (size_t v = 0; v < count; ++v) {
        const Vec3 &p = positions[v];
        if (hasNaN(p)) continue;
        for (size_t h = positionHash(p) & (capacity - 1);; h = (h + 1) & (capacity - 1)) {
            const int32_t other = firstVertex[h];
            if (other < 0) {
                firstVertex[h] = static_cast<int32_t>(v);
                ids[v] = next++;
                break;
            }
            const Vec3 &q = positions[other];
            if (q.x == p.x && q.y == p.y && q.z == p.z) {
                ids[v] = ids[other];
                break;
            }
        }
    }
    return next;
}

// The edges of a face set that leave each position id: one bucket per start id, each entry
// its end id (high half) and its edge number 3 t + e (low half), sorted; since entries go in
// in edge-number order, sorting keeps that order among equal ends.
struct LeavingEdges {
    std::vector<uint32_t> first;            // bucket of id i: entries first[i] .. first[i + 1] - 1
    std::unique_ptr<uint64_t[]> entries;
};

uint64_t edgeEntry(uint32_t end, uint32_t edge) { return uint64_t(end) << 32 | edge; }

// Calls visit(a, b, edge) for every edge whose ends have ids a and b.
template <typename Visit>
void forEachEdge(const std::vector<int32_t> &ids, const FaceSet &set, Visit visit) {
    const uint16_t *index = set.allIndices.data();
    for (uint32_t edge = 0; edge < 3 * uint32_t(set.triangleCount); ++edge) {
        const uint32_t corner = edge % 3, triangle = edge - corner;
        const int32_t a = ids[index[edge]], b = ids[index[triangle + (corner + 1) % 3]];
        if (a != noId && b != noId) visit(uint32_t(a), uint32_t(b), edge);
    }
}

LeavingEdges leavingEdges(const std::vector<int32_t> &ids, int32_t idCount, const FaceSet &set) {
    LeavingEdges leaving;
    std::vector<uint32_t> &first = leaving.first;
    first.assign(size_t(idCount) + 1, 0);
    forEachEdge(ids, set, [&](uint32_t a, uint32_t, uint32_t) { ++first[a + 1]; });
    for (int32_t i = 0; i < idCount; ++i) first[i + 1] += first[i];
    leaving.entries = std::make_unique_for_overwrite<uint64_t[]>(first[idCount]);
    uint64_t *entries = leaving.entries.get();
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    forEachEdge(ids, set, [&](uint32_t a, uint32_t b, uint32_t edge) { entries[next[a]++] = edgeEntry(b, edge); });
    for (int32_t i = 0; i < idCount; ++i) std::sort(entries + first[i], entries + first[i + 1]);
    return leaving;
}

// The triangle across the edge of triangle t that runs from id a to id b: among the other
// triangles with an edge from b to a, the one with the highest index; -1 when there is none.
int32_t acrossEdge(const LeavingEdges &leaving, uint32_t a, uint32_t b, uint32_t t) {
    const uint64_t *first = leaving.entries.get() + leaving.first[b];
    const uint64_t *last = leaving.entries.get() + leaving.first[b + 1];
    for (const uint64_t *p = std::upper_bound(first, last, edgeEntry(a, 0xFFFFFFFFu)); p != first && p[-1] >> 32 == a; --p) {
        const uint32_t other = uint32_t(p[-1]) / 3;
        if (other != t) return static_cast<int32_t>(other);
    }
    return -1;
}

void buildSetNeighbours(const std::vector<int32_t> &ids, int32_t idCount, FaceSet &set) {
    const LeavingEdges leaving = leavingEdges(ids, idCount, set);
    set.neighbours.assign(4 * size_t(set.triangleCount), -1);
    forEachEdge(ids, set, [&](uint32_t a, uint32_t b, uint32_t edge) {
        const uint32_t t = edge / 3;
        set.neighbours[4 * t + edge % 3] = acrossEdge(leaving, a, b, t);
    });
}

bool neighboursReady(const FaceSet &set) { return set.neighbours.size() == 4 * size_t(set.triangleCount); }

// ---- Volume ----

// Both objects of the shadow, or null when either slot is empty.
struct ShadowObjects {
    cObject *mesh = nullptr, *placement = nullptr;
};

ShadowObjects objectsOf(const cShadow &shadow) {
    const auto &objects = shadow.engine->table.objects;
    cObject *mesh = objects.at(shadow.meshObject), *placement = objects.at(shadow.placementObject);
    if (!mesh || !placement) return {};
    return {mesh, placement};
}

// p moved away from the light by length times its distance.
Vec3 extruded(const Vec3 &p, const Vec3 &light, float length) {
    return p + (p - light) * length;
}

// A world point in the coordinates the placement object's mesh is drawn in: its placement
// and, when it has one, its draw-time scale. A zero scale makes the point infinite, and
// the flattened object casts nothing.
Vec3 inMeshCoordinates(const cObject &placement, const Vec3 &point) {
    const Vec3 p = worldToObject(placement, point);
    if (!placement.useScale) return p;
    return {p.x / placement.scale.x, p.y / placement.scale.y, p.z / placement.scale.z};
}

// +1, or -1 when the draw-time scale mirrors the mesh and so turns its windings.
float windingSign(const cObject &placement) {
    const Vec3 &s = placement.scale;
    return placement.useScale && s.x * s.y * s.z < 0 ? -1.0f : 1.0f;
}

bool casts(const cShadow &shadow, const cLight *light) { return light && (light->on || shadow.allLights); }

// Marks the triangles of the set that face L (mesh coordinates): L lies on the side their
// winding makes their front, measured from the triangle itself.
void markFacing(const MeshGroup &group, FaceSet &set, const Vec3 &light, float winding) {
    const uint16_t *index = set.allIndices.data();
    for (int32_t t = 0; t < set.triangleCount; ++t) {
        const Vec3 &a = group.positions[index[3 * t]];
        const Vec3 normal = cross(group.positions[index[3 * t + 1]] - a, group.positions[index[3 * t + 2]] - a);
        set.neighbours[4 * t + 3] = winding * dot(normal, light - a) > 0;
    }
}

bool faces(const FaceSet &set, int32_t t) { return set.neighbours[4 * t + 3] != 0; }

void emitVertex(const Vec3 &p) { glVertex3fv(&p.x); }

// The sides of the volume, as quads: every edge of a facing triangle whose neighbour is
// missing or faces away (a silhouette edge), extruded away from L; outward faces
// counter-clockwise.
void emitSides(Engine &e, const MeshGroup &group, const FaceSet &set, const Vec3 &light, float length) {
    const uint16_t *index = set.allIndices.data();
    for (int32_t t = 0; t < set.triangleCount; ++t) {
        if (!faces(set, t)) continue;
        for (int corner = 0; corner < 3; ++corner) {
            const int32_t across = set.neighbours[4 * t + corner];
            if (across >= 0 && faces(set, across)) continue;
            const Vec3 &a = group.positions[index[3 * t + corner]];
            const Vec3 &b = group.positions[index[3 * t + (corner + 1) % 3]];
            emitVertex(a);
            emitVertex(extruded(a, light, length));
            emitVertex(extruded(b, light, length));
            emitVertex(b);
            e.trianglesDrawn += 2;
        }
    }
}

// The caps that close the volume, as triangles: every facing triangle where it is, and
// moved away from L and turned about.
void emitCaps(Engine &e, const MeshGroup &group, const FaceSet &set, const Vec3 &light, float length) {
    const uint16_t *index = set.allIndices.data();
    for (int32_t t = 0; t < set.triangleCount; ++t) {
        if (!faces(set, t)) continue;
        for (int corner = 0; corner < 3; ++corner) emitVertex(group.positions[index[3 * t + corner]]);
        for (int corner = 2; corner >= 0; --corner) emitVertex(extruded(group.positions[index[3 * t + corner]], light, length));
        e.trianglesDrawn += 2;
    }
}

using EmitPart = void (*)(Engine &, const MeshGroup &, const FaceSet &, const Vec3 &, float);

// Records one part of the volume from every light that casts into `list` (made when 0;
// recording into the same name replaces the old part).
void recordPart(cShadow &shadow, const ShadowObjects &objects, GLuint &list, GLenum primitive, EmitPart emit) {
    Engine &e = *shadow.engine;
    if (list == 0) list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(primitive);
    const auto &lights = e.table.lights;
    const float winding = windingSign(*objects.placement);
    for (int i = 0; i < lights.count; ++i) {
        if (!casts(shadow, lights.at(i))) continue;
        const Vec3 l = inMeshCoordinates(*objects.placement, lights.at(i)->position);
        for (MeshGroup &group : objects.mesh->groups)
            for (FaceSet &set : group.faceSets) {
                // A mesh loaded into the slot after the shadow was made gets its neighbours here.
                if (!neighboursReady(set)) buildNeighbours(group);
                markFacing(group, set, l, winding);
                emit(e, group, set, l, float(shadow.length));
            }
    }
    glEnd();
    glEndList();
}

// ---- Counting method ----

// The corners of the near clipping rectangle of the current view, in world coordinates, in
// order around it.
std::array<Vec3, 4> nearRectangle(const Engine &e) {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    for (int i = 0; i < 16; ++i) modelview[i] = e.modelview[i];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLdouble x0 = viewport[0], y0 = viewport[1], x1 = x0 + viewport[2], y1 = y0 + viewport[3];
    const GLdouble window[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::array<Vec3, 4> corners;
    for (int i = 0; i < 4; ++i) {
        GLdouble x = 0, y = 0, z = 0;
        gluUnProject(window[i][0], window[i][1], 0, modelview, projection, viewport, &x, &y, &z);
        corners[i] = {float(x), float(y), float(z)};
    }
    return corners;
}

// A plane through the three points, oriented so that `inside` lies on its positive side;
// false when the points or `inside` do not fix it.
struct Plane {
    Vec3 normal;
    float offset = 0;
    float at(const Vec3 &p) const { return dot(normal, p) + offset; }
};

bool orientedPlane(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &inside, Plane &plane) {
    plane.normal = cross(b - a, c - a);
    plane.offset = -dot(plane.normal, a);
    const float side = plane.at(inside);
    if (side == 0 || !std::isfinite(side)) return false;
    if (side < 0) plane = {plane.normal * -1.0f, -plane.offset};
    return true;
}

// Whether the mesh's box may meet the pyramid from the light to the near rectangle (all in
// mesh coordinates): only then can the near plane cut the volume the light casts, since a
// point of the rectangle lies in the volume when the mesh lies between it and the light.
// True where the pyramid is degenerate.
bool mayCutVolume(const std::array<Vec3, 4> &near, const Vec3 &light, const Vec3 &boxMin, const Vec3 &boxMax) {
    const Vec3 middle = (near[0] + near[1] + near[2] + near[3]) * 0.25f;
    Plane planes[5];
    if (!orientedPlane(near[0], near[1], near[2], light, planes[0])) return true;
    for (int i = 0; i < 4; ++i)
        if (!orientedPlane(light, near[i], near[(i + 1) % 4], middle, planes[i + 1])) return true;
    for (const Plane &plane : planes) {
        bool allOutside = true;
        for (int corner = 0; corner < 8 && allOutside; ++corner)
            allOutside = plane.at({corner & 1 ? boxMax.x : boxMin.x, corner & 2 ? boxMax.y : boxMin.y,
                                   corner & 4 ? boxMax.z : boxMin.z}) < 0;
        if (allOutside) return false;
    }
    return true;
}

// Depth pass counts right only while the eye and the near plane stay outside every volume;
// depth fail needs the caps too. Whether this shadow needs depth fail in the current view.
bool needsDepthFail(const cShadow &shadow, const ShadowObjects &objects, const std::array<Vec3, 4> &near) {
    if (shadow.singlePass) return false;
    // The box holds whole-number coordinates cut toward zero: 1 more on each side holds the mesh.
    Vec3 boxMin{1e30f, 1e30f, 1e30f}, boxMax{-1e30f, -1e30f, -1e30f};
    for (const Vec3 &c : objects.mesh->localBox.corners) {
        boxMin = {std::fmin(boxMin.x, c.x - 1), std::fmin(boxMin.y, c.y - 1), std::fmin(boxMin.z, c.z - 1)};
        boxMax = {std::fmax(boxMax.x, c.x + 1), std::fmax(boxMax.y, c.y + 1), std::fmax(boxMax.z, c.z + 1)};
    }
    std::array<Vec3, 4> nearInMesh;
    for (int i = 0; i < 4; ++i) nearInMesh[i] = inMeshCoordinates(*objects.placement, near[i]);
    const auto &lights = shadow.engine->table.lights;
    for (int i = 0; i < lights.count; ++i)
        if (casts(shadow, lights.at(i)) &&
            mayCutVolume(nearInMesh, inMeshCoordinates(*objects.placement, lights.at(i)->position), boxMin, boxMax))
            return true;
    return false;
}

// ---- Drawing ----

// The stencil counting pass of one shadow. Depth pass: the volume's front faces in front of
// the scene count up, its back faces down (with singlePass only the front faces count).
// Depth fail, when the near plane may cut the volume: with the caps closing it, its back
// faces behind the scene count up and its front faces behind it down, so a pixel keeps a
// count where its surface lies inside the volume wherever the eye is. The far plane must
// not cut the volume then: where the driver can, depths are clamped instead.
void drawShadowVolume(cShadow &shadow, const std::array<Vec3, 4> &near) {
    if (!shadow.active) return;
    const ShadowObjects objects = objectsOf(shadow);
    if (objects.placement && objects.placement->update) buildVolume(shadow);
    if (!objects.placement || shadow.displayList == 0) return;
    const bool depthFail = needsDepthFail(shadow, objects, near);
    if (depthFail && !shadow.capsRecorded) {
        recordPart(shadow, objects, shadow.capList, GL_TRIANGLES, emitCaps);
        shadow.capsRecorded = true;
    }
    const cObject &placement = *objects.placement;
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    pushTransform(placement);
    if (placement.useScale) glScalef(placement.scale.x, placement.scale.y, placement.scale.z);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 1, ~0u);
        if (depthFail) {
            if (shadow.engine->depthClamp) glEnable(GL_DEPTH_CLAMP);
            glFrontFace(GL_CW);
            glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
            glCallList(shadow.displayList);
            glCallList(shadow.capList);
            glFrontFace(GL_CCW);
            glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
            glCallList(shadow.displayList);
            glCallList(shadow.capList);
        } else {
            glFrontFace(GL_CCW);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            glCallList(shadow.displayList);
            if (!shadow.singlePass) {
                glFrontFace(GL_CW);
                glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
                glCallList(shadow.displayList);
            }
        }
        glDisable(GL_BLEND);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_STENCIL_TEST);
    glPopMatrix();
    glPopAttrib();
}

// One quad over the whole viewport, blended in the shadow's colour where the count is not 0.
void drawShade(const cShadow &shadow) {
    glPushAttrib(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4fv(shadow.color);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Identity matrices; the quad is clockwise and the front faces become clockwise too.
    const ScreenPass pass = beginScreenPass(*shadow.engine, false);
        drawFullQuad();
    endScreenPass(pass);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
    glPopAttrib();
}

// ---- Commands ----

bool flag(float value) { return truncateToInt(value) != 0; }

// Marks the placement object for an update, so that the volume is recorded again in the
// next frame, even in a still scene, sides and caps alike.
void recordSoon(cShadow &shadow) {
    if (cObject *placement = shadow.engine->table.objects.at(shadow.placementObject)) placement->update = true;
}

// Active only with an occupied mesh object below the object count and some light.
void activate(cShadow &shadow, const float *) {
    auto &objects = shadow.engine->table.objects;
    if (shadow.meshObject < 0 || shadow.meshObject >= objects.count || shadow.engine->table.lights.count == 0 ||
        !objects.at(shadow.meshObject))
        return;
    shadow.active = true;
    recordSoon(shadow);
}

constexpr InstanceCommand<cShadow> shadowCommands[] = {
    {"defobj", 2, [](cShadow &s, const float *a) {
         s.placementObject = truncateToInt(a[0]);
         s.meshObject = truncateToInt(a[1]) < 0 ? s.placementObject : truncateToInt(a[1]);
         prepareShadow(s);
     }},
    {"active", 0, activate},
    {"color", 4, [](cShadow &s, const float *a) { std::copy(a, a + 4, s.color); }},
    {"nolight", 1, [](cShadow &s, const float *a) {
         s.allLights = flag(a[0]);
         recordSoon(s);
     }},
    {"volume", 1, [](cShadow &s, const float *a) { s.singlePass = flag(a[0]); }},
    {"setlen", 1, [](cShadow &s, const float *a) {
         s.length = truncateToInt(a[0]);
         recordSoon(s);
     }},
};

}  // namespace

cShadow::~cShadow() {
    for (GLuint list : {displayList, capList})
        if (list != 0) glDeleteLists(list, 1);
}

void buildNeighbours(MeshGroup &group) {
    std::vector<int32_t> ids;
    const int32_t idCount = positionIds(group.positions, ids);
    for (FaceSet &set : group.faceSets) buildSetNeighbours(ids, idCount, set);
}

int createShadow(Engine &e, int placement, int mesh) {
    auto &shadows = e.table.shadows;
    const int slot = shadows.create(e);
    if (slot < 0) return -1;
    cShadow &shadow = *shadows.at(slot);
    shadow.placementObject = placement;
    shadow.meshObject = mesh < 0 ? placement : int16_t(mesh);
    prepareShadow(shadow);
    return slot;
}

void prepareShadow(cShadow &shadow) {
    if (cObject *mesh = shadow.engine->table.objects.at(shadow.meshObject))
        for (MeshGroup &group : mesh->groups) buildNeighbours(group);
    buildVolume(shadow);
}

void buildVolume(cShadow &shadow) {
    if (!shadow.active) return;
    const ShadowObjects objects = objectsOf(shadow);
    shadow.capsRecorded = false;
    if (!objects.mesh) {
        for (GLuint *list : {&shadow.displayList, &shadow.capList}) {
            if (*list != 0) glDeleteLists(*list, 1);
            *list = 0;
        }
        return;
    }
    recordPart(shadow, objects, shadow.displayList, GL_QUADS, emitSides);
}

void drawShadows(Engine &e) {
    const auto &shadows = e.table.shadows;
    if (!e.stencilBuffer || shadows.count == 0) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    const std::array<Vec3, 4> near = nearRectangle(e);
    const cShadow *last = nullptr;
    for (int i = 0; i < shadows.count; ++i)
        if (cShadow *shadow = shadows.at(i)) {
            drawShadowVolume(*shadow, near);
            last = shadow;
        }
    if (last) drawShade(*last);
    glShadeModel(GL_SMOOTH);
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
}

bool handleShadowCommand(Engine &e, const char *name, const float args[5], int32_t &result) {
    return runInstanceCommand(shadowCommands, e.table.shadows.at(truncateToInt(args[0])), name, args, result);
}

CommandList shadowCommandList() { return listCommands(shadowCommands); }

namespace {

constexpr GenericCommand shadowGenericCommands[] = {
    {kindNew, 9, "cShadow", 2, [](Engine &e, const float *a) { return createShadow(e, truncateToInt(a[0]), truncateToInt(a[1])); }},
    {kindDelete, 1, "cShadow", 1, [](Engine &e, const float *a) { return deleteFrom(e.table.shadows, a); }},
    {kindStatus, 10, "cShadow", 1, [](Engine &e, const float *a) { return activeFlag(e.table.shadows, a); }},
};

}  // namespace

constinit const ClassRow shadowRow{
    .statement = "shadow",
    .kind = 13,
    .listRank = 2,
    .generic = shadowGenericCommands,
    .commands = handleShadowCommand,
    .commandList = shadowCommandList,
    .draws = {{{RenderPass::shadows, drawShadows}}},
    .teardown = [](Engine &e) { freeRange(e.table.shadows); },
};

}  // namespace tessary
