// The bake: prepare the numbered face sets, gather their sample views in batches, paint each
// light map from its samples and upload them. Main thread, GL context current.
#include "bake/bake.h"

#include <array>
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bake/light_map_layout.h"
#include "bake/radio.h"
#include "bake/sample_views.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/texture.h"
#include "scene/culling.h"
#include "scene/object.h"

namespace tessary {

namespace {

// A sample view looks at the face normal scaled by this, through the object's matrix.
constexpr float targetDistance = 100000.0f;
// Sample colours gathered before the face sets waiting for them are painted.
constexpr size_t paintAfterBytes = size_t{16} << 20;

struct Corner {
    int32_t x, y;  // pixels in the light map
};

// A numbered face set of the bake: where its triangles go in the new light map, and its
// sample colours while they are gathered and painted.
struct FaceSetJob {
    cObject *object;
    int32_t group;                       // the face set's group in the object
    FaceSet *set;
    int32_t number;                      // its light map, 1..254
    int32_t depth;                       // subdivision levels per triangle
    std::vector<int32_t> corners;        // the triangles' places in the new light map
    std::unique_ptr<uint8_t[]> samples;  // RGB, viewsPerTriangle(depth) per triangle
    size_t bytes = 0;
};

struct Bake {
    Engine &e;
    cRadio &radio;
    int32_t lightMapSize;
    ViewBatch batch;
    std::vector<FaceSetJob> jobs{};  // every numbered face set, in number order
    size_t painted = 0;              // jobs before this one are painted
    size_t waitingBytes = 0;         // sample colours of the sampled jobs not yet painted
};

template <typename Visit>
void forEachFaceSet(Engine &e, const Visit &visit) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i))
            for (MeshGroup &group : object->groups)
                for (FaceSet &set : group.faceSets) visit(set);
}

int32_t triangleCount(const FaceSet &set) {
    return static_cast<int32_t>(std::clamp<size_t>(set.triangleCount, 0, set.allIndices.size() / 3));
}

// Every face set of the objects a bake lights (present in slots 0 .. count - 1, lit and
// active), in slot, group and face-set order, numbered from 1; the numbers past the last
// light map are counted but take no part.
std::vector<FaceSetJob> numberFaceSets(Engine &e, int32_t size) {
    std::vector<FaceSetJob> jobs;
    auto &objects = e.table.objects;
    int32_t number = 0;
    for (int i = 0; i < objects.count; ++i) {
        cObject *object = objects.at(i);
        if (!object || object->unlit || !object->active) continue;
        for (size_t g = 0; g < object->groups.size(); ++g)
            for (FaceSet &set : object->groups[g].faceSets)
                if (++number < lightMapSlots)
                    jobs.push_back({object, int32_t(g), &set, number, std::clamp(object->lightMapDepth, 1, maxBakeDepth),
                                    layoutCorners(triangleCount(set), size), nullptr});
    }
    return jobs;
}

Vec3 transformPoint(const float *m, const Vec3 &p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The face set's roles for the bake: baseTexture shows the light map, lightMap holds the
// material's texture. A face set loaded with a light map shows it through the corners it
// came with; any other starts black.
void takeTextureRoles(Engine &e, FaceSetJob &job, const uint8_t *pixels, int32_t size) {
    FaceSet &set = *job.set;
    if (set.lightMap != 0 && !set.lightMapCorners.empty()) {
        std::swap(set.baseTexture, set.lightMap);
        return;
    }
    set.lightMap = set.baseTexture;
    set.baseTexture = static_cast<int16_t>(createBufferTexture(e, pixels, size, size, GL_CLAMP));
    set.lightMapCorners = job.corners;
}

// Black light maps and the texture roles of the numbered face sets. Face sets that an earlier
// bake of this baker holds keep their roles and show what it baked.
void prepare(Engine &e, cRadio &radio, std::vector<FaceSetJob> &jobs, int32_t size) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        if (cObject *object = objects.at(i)) {
            object->cullTest = false;
            object->update = true;
        }
    }
    for (auto &buffer : radio.lightMapBuffers) buffer.reset();
    radio.bakedSize = size;
    for (FaceSetJob &job : jobs) {
        uint8_t *pixels = new (std::nothrow) uint8_t[static_cast<size_t>(size) * size * 3]();
        if (!pixels) continue;
        radio.lightMapBuffers[job.number].reset(pixels);
        if (job.set->bakeNumber == 0) takeTextureRoles(e, job, pixels, size);
        job.set->bakeNumber = static_cast<int16_t>(job.number);
    }
}

// Without culling every object shows all its triangles from every sample point: the
// visibility test that the first view would run is run once, and the update marks, which
// would run it again for every view, are cleared until the bake ends.
void showEverything(Engine &e) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        if (cObject *object = objects.at(i); object && object->active) {
            updateVisibility(e, *object);
            object->update = false;
        }
    }
}

// Every triangle of the face set and its pieces, coarse ones first, in the sample colours at
// its corners, smoothly shaded.
void drawPaintedTriangles(const FaceSetJob &job) {
    const int32_t n = static_cast<int32_t>(job.corners.size() / cornerValuesPerTriangle);
    const uint8_t *colour = job.samples.get();
    const auto midpoint = [](const Corner &a, const Corner &b) { return Corner{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    glBegin(GL_TRIANGLES);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t *c = &job.corners[static_cast<size_t>(j) * cornerValuesPerTriangle];
        subdivide(Corner{c[0], c[1]}, Corner{c[4], c[5]}, Corner{c[8], c[9]}, job.depth, midpoint,
                  [&](const Corner &a, const Corner &b, const Corner &d) {
                      for (const Corner *corner : {&a, &b, &d}) {
                          glColor3ubv(colour);
                          glVertex2i(corner->x, corner->y);
                          colour += 3;
                      }
                  });
    }
    glEnd();
}

// Paints a light map of side size and reads it into pixels, in pieces no larger than the
// window (one piece when it fits).
void paintLightMap(const Engine &e, const FaceSetJob &job, int32_t size, uint8_t *pixels) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, size);
    const int32_t pieceWidth = std::max<int32_t>(e.windowWidth, 1), pieceHeight = std::max<int32_t>(e.windowHeight, 1);
    for (int32_t y = 0; y < size; y += pieceHeight) {
        for (int32_t x = 0; x < size; x += pieceWidth) {
            const int32_t width = std::min(pieceWidth, size - x), height = std::min(pieceHeight, size - y);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(x, x + width, y, y + height, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glViewport(0, 0, width, height);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            drawPaintedTriangles(job);
            glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels + (static_cast<size_t>(y) * size + x) * 3);
        }
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Renders the views still queued, then paints every sampled face set waiting for them.
void paintWaiting(Bake &b, size_t sampled) {
    renderSampleViews(b.e, b.radio, b.batch);
    for (; b.painted < sampled; ++b.painted) {
        FaceSetJob &job = b.jobs[b.painted];
        uint8_t *pixels = b.radio.lightMapBuffers[job.number].get();
        if (job.samples && pixels) paintLightMap(b.e, job, b.lightMapSize, pixels);
        job.samples.reset();
    }
    b.waitingBytes = 0;
}

// Queues the views of every triangle of the face set: from each corner of the triangle and of
// its pieces towards the target along the face normal. world holds the group's vertices in
// world coordinates.
void sampleFaceSet(Bake &b, FaceSetJob &job, const std::vector<Vec3> &world) {
    const FaceSet &set = *job.set;
    const int32_t n = triangleCount(set);
    const size_t perTriangle = static_cast<size_t>(viewsPerTriangle(job.depth));
    job.bytes = static_cast<size_t>(n) * perTriangle * 3;
    job.samples.reset(new (std::nothrow) uint8_t[job.bytes]());
    if (!job.samples) return;  // the light map stays black
    uint8_t *colour = job.samples.get();
    const auto midpoint = [](const Vec3 &a, const Vec3 &c) {
        return Vec3{(a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f, (a.z + c.z) * 0.5f};
    };
    for (int32_t j = 0; j < n; ++j) {
        const uint16_t *t = &set.allIndices[static_cast<size_t>(j) * 3];
        if (std::max({t[0], t[1], t[2]}) >= world.size()) {
            colour += perTriangle * 3;
            continue;
        }
        const Vec3 normal = static_cast<size_t>(j) < set.faceNormals.size() ? set.faceNormals[j] : Vec3{};
        const Vec3 target = transformPoint(job.object->matrix, {normal.x * targetDistance, normal.y * targetDistance,
                                                                normal.z * targetDistance});
        subdivide(world[t[0]], world[t[1]], world[t[2]], job.depth, midpoint, [&](const Vec3 &p0, const Vec3 &p1, const Vec3 &p2) {
            for (const Vec3 *eye : {&p0, &p1, &p2}) {
                addSampleView(b.e, b.radio, b.batch, {*eye, target, job.object->lightMapAngle, colour});
                colour += 3;
            }
        });
    }
    b.waitingBytes += job.bytes;
}

// Samples every numbered face set, painting the sampled ones whenever their colours add up.
void sampleAll(Bake &b) {
    const MeshGroup *worldOf = nullptr;
    std::vector<Vec3> world;
    for (size_t k = 0; k < b.jobs.size(); ++k) {
        FaceSetJob &job = b.jobs[k];
        const MeshGroup &group = job.object->groups[job.group];
        if (&group != worldOf) {
            world.clear();
            for (const Vec3 &p : group.positions) world.push_back(transformPoint(job.object->matrix, p));
            worldOf = &group;
        }
        sampleFaceSet(b, job, world);
        if (b.waitingBytes >= paintAfterBytes) paintWaiting(b, k + 1);
    }
    paintWaiting(b, b.jobs.size());
}

// Each new light map replaces the texture that showed the face set, together with its
// corners; face sets that an earlier bake held and this one did not number get their roles
// back.
void install(Engine &e, cRadio &radio, std::vector<FaceSetJob> &jobs, int32_t size) {
    std::array<const FaceSet *, lightMapSlots> numbered{};
    for (FaceSetJob &job : jobs) {
        numbered[job.number] = job.set;
        FaceSet &set = *job.set;
        const uint8_t *pixels = radio.lightMapBuffers[job.number].get();
        if (!pixels) continue;
        if (set.baseTexture >= 1 && set.baseTexture < lightMapSlots) freeTexture(e, set.baseTexture);
        set.baseTexture = static_cast<int16_t>(createBufferTexture(e, pixels, size, size, GL_CLAMP));
        set.lightMapCorners = std::move(job.corners);
    }
    forEachFaceSet(e, [&](FaceSet &set) {
        if (set.bakeNumber != 0 && numbered[set.bakeNumber] != &set) releaseFaceSet(set);
    });
}

int32_t maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return std::max(size, 1);
}

}  // namespace

void releaseFaceSet(FaceSet &set) {
    std::swap(set.baseTexture, set.lightMap);
    insetCorners(set.lightMapCorners);
    set.bakeNumber = 0;
}

void bakeLightMaps(Engine &e, cRadio &radio) {
    if (!platform::makeCurrent(e.window, e.glContext)) return;
    platform::setCursor(platform::Cursor::wait);
    {
        const std::lock_guard<std::mutex> held(radio.lock);
        const int32_t size = std::clamp(radio.lightMapSize, 1, maxTextureSize());
        const int32_t viewSize = std::clamp(radio.viewSize, 1, std::max<int32_t>(std::min(e.windowWidth, e.windowHeight), 1));
        Bake b{e, radio, size, makeViewBatch(e, viewSize, radio.viewsPerReadBack), numberFaceSets(e, size)};
        prepare(e, radio, b.jobs, size);
        showEverything(e);
        sampleAll(b);
        install(e, radio, b.jobs, size);
        markAllObjectsChanged(e);
        if (!b.jobs.empty()) setUpSampleViews(e, b.jobs.back().object->lightMapAngle, viewSize);
    }
    platform::setCursor(platform::Cursor::arrow);
}

}  // namespace tessary
