// The bake: prepare the numbered face sets, gather their sample views in batches, paint each
// light map from its samples and upload them. Main thread, GL context current.
#include "bake/bake.h"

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

// A numbered face set whose sample colours are being gathered.
struct FaceSetJob {
    FaceSet *set;
    int32_t number;                    // its light map
    int32_t depth;                     // subdivision levels per triangle
    std::unique_ptr<uint8_t[]> samples;  // RGB, viewsPerTriangle(depth) per triangle
    size_t bytes;
};

struct Bake {
    Engine &e;
    cRadio &radio;
    int32_t lightMapSize;
    ViewBatch batch;
    std::vector<FaceSetJob> waiting{};  // sampled, not yet painted
    size_t waitingBytes = 0;
};

template <typename Visit>
void forEachFaceSet(Engine &e, const Visit &visit) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i)
        if (cObject *object = objects.at(i))
            for (MeshGroup &group : object->groups)
                for (FaceSet &set : group.faceSets) visit(set);
}

// Visits every face set of the objects a bake lights (present in slots 0 .. count - 1, lit
// and active), in slot, group and face-set order, with its light-map number; the numbers past
// the last light map are counted but not visited.
template <typename Visit>
void forEachNumberedFaceSet(Engine &e, const Visit &visit) {
    auto &objects = e.table.objects;
    int32_t number = 0;
    for (int i = 0; i < objects.count; ++i) {
        cObject *object = objects.at(i);
        if (!object || object->unlit || !object->active) continue;
        for (size_t g = 0; g < object->groups.size(); ++g)
            for (size_t s = 0; s < object->groups[g].faceSets.size(); ++s)
                if (++number < lightMapSlots) visit(*object, int(g), int(s), object->groups[g].faceSets[s], number);
    }
}

int32_t triangleCount(const FaceSet &set) {
    return static_cast<int32_t>(std::clamp<size_t>(set.triangleCount, 0, set.allIndices.size() / 3));
}

Vec3 transformPoint(const float *m, const Vec3 &p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The face set's roles for the bake: baseTexture shows the light map, lightMap holds the
// material's texture. A face set loaded with a light map starts from it.
void takeTextureRoles(Engine &e, FaceSet &set, const uint8_t *pixels, int32_t size) {
    if (set.lightMap != 0 && !set.lightMapCorners.empty()) {
        std::swap(set.baseTexture, set.lightMap);
        return;
    }
    set.lightMap = set.baseTexture;
    set.baseTexture = static_cast<int16_t>(createBufferTexture(e, pixels, size, size, GL_CLAMP));
}

// Black light maps, their names, texture roles and corners. Face sets that an earlier bake of
// this baker holds keep their roles when numbered again and get them back otherwise.
void prepare(Engine &e, cRadio &radio, int32_t size) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        if (cObject *object = objects.at(i)) {
            object->cullTest = false;
            object->update = true;
        }
    }
    for (auto &buffer : radio.lightMapBuffers) buffer.reset();
    radio.bakedSize = size;
    forEachFaceSet(e, [](FaceSet &set) {
        if (set.bakeNumber > 0) set.bakeNumber = -1;
    });
    forEachNumberedFaceSet(e, [&](cObject &, int, int, FaceSet &set, int32_t m) {
        uint8_t *pixels = new (std::nothrow) uint8_t[static_cast<size_t>(size) * size * 3]();
        if (!pixels) return;
        radio.lightMapBuffers[m].reset(pixels);
        if (set.bakeNumber == 0) takeTextureRoles(e, set, pixels, size);
        set.bakeNumber = static_cast<int16_t>(m);
        set.lightMapCorners = layoutCorners(triangleCount(set), size);
    });
    forEachFaceSet(e, [](FaceSet &set) {
        if (set.bakeNumber == -1) releaseFaceSet(set);
    });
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
void drawPaintedTriangles(const FaceSet &set, const uint8_t *colour, int32_t depth) {
    const int32_t n = std::min(triangleCount(set), static_cast<int32_t>(set.lightMapCorners.size() / cornerValuesPerTriangle));
    const auto midpoint = [](const Corner &a, const Corner &b) { return Corner{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    glBegin(GL_TRIANGLES);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t *c = &set.lightMapCorners[static_cast<size_t>(j) * cornerValuesPerTriangle];
        subdivide(Corner{c[0], c[1]}, Corner{c[4], c[5]}, Corner{c[8], c[9]}, depth, midpoint,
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
void paintLightMap(const Engine &e, const FaceSet &set, const uint8_t *samples, int32_t depth, int32_t size,
                   uint8_t *pixels) {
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
            drawPaintedTriangles(set, samples, depth);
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

// Renders the views still queued, then paints every face set waiting for them.
void paintWaiting(Bake &b) {
    renderSampleViews(b.e, b.radio, b.batch);
    for (const FaceSetJob &job : b.waiting)
        paintLightMap(b.e, *job.set, job.samples.get(), job.depth, b.lightMapSize,
                      b.radio.lightMapBuffers[job.number].get());
    b.waiting.clear();
    b.waitingBytes = 0;
}

// Queues the views of every triangle of the face set: from each corner of the triangle and of
// its pieces towards the target along the face normal.
void sampleFaceSet(Bake &b, const cObject &object, const std::vector<Vec3> &world, FaceSet &set, int32_t number) {
    const int32_t depth = std::clamp(object.lightMapDepth, 1, maxBakeDepth);
    const int32_t n = triangleCount(set);
    const size_t perTriangle = static_cast<size_t>(viewsPerTriangle(depth));
    FaceSetJob job{&set, number, depth, nullptr, static_cast<size_t>(n) * perTriangle * 3};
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
        const Vec3 target = transformPoint(object.matrix, {normal.x * targetDistance, normal.y * targetDistance,
                                                           normal.z * targetDistance});
        subdivide(world[t[0]], world[t[1]], world[t[2]], depth, midpoint, [&](const Vec3 &p0, const Vec3 &p1, const Vec3 &p2) {
            for (const Vec3 *eye : {&p0, &p1, &p2}) {
                addSampleView(b.e, b.radio, b.batch, {*eye, target, object.lightMapAngle, colour});
                colour += 3;
            }
        });
    }
    b.waitingBytes += job.bytes;
    b.waiting.push_back(std::move(job));
    if (b.waitingBytes >= paintAfterBytes) paintWaiting(b);
}

// Each numbered light map replaces the texture that showed it.
void upload(Engine &e, cRadio &radio, int32_t size) {
    forEachNumberedFaceSet(e, [&](cObject &, int, int, FaceSet &set, int32_t m) {
        const uint8_t *pixels = radio.lightMapBuffers[m].get();
        if (set.bakeNumber != m || !pixels) return;
        if (set.baseTexture >= 1 && set.baseTexture < lightMapSlots) freeTexture(e, set.baseTexture);
        set.baseTexture = static_cast<int16_t>(createBufferTexture(e, pixels, size, size, GL_CLAMP));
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
        prepare(e, radio, size);
        showEverything(e);
        Bake b{e, radio, size, makeViewBatch(e, viewSize, radio.viewsPerReadBack)};
        const cObject *last = nullptr;
        const MeshGroup *worldOf = nullptr;
        std::vector<Vec3> world;
        forEachNumberedFaceSet(e, [&](cObject &object, int g, int, FaceSet &set, int32_t m) {
            if (set.bakeNumber != m) return;
            const MeshGroup &group = object.groups[g];
            if (&group != worldOf) {
                world.clear();
                for (const Vec3 &p : group.positions) world.push_back(transformPoint(object.matrix, p));
                worldOf = &group;
            }
            last = &object;
            sampleFaceSet(b, object, world, set, m);
        });
        paintWaiting(b);
        upload(e, radio, size);
        markAllObjectsChanged(e);
        if (last) setUpSampleViews(e, last->lightMapAngle, viewSize);
    }
    platform::setCursor(platform::Cursor::arrow);
}

}  // namespace tessary
