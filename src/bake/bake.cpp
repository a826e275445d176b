// The bake: number the face sets of the lit objects, estimate the cost, gather their sample
// views in batches, paint each light map from its samples and install them all at the end.
// Main thread, GL context current.
#include "bake/bake.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bake/bake_cost.h"
#include "bake/bake_progress.h"
#include "bake/light_map_layout.h"
#include "bake/light_map_paint.h"
#include "bake/radio.h"
#include "bake/sample_views.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/platform.h"
#include "resources/texture.h"
#include "scene/culling.h"
#include "scene/object.h"
#include "scene/object_render.h"

namespace tessary {

namespace {

// A sample view looks at the face normal scaled by this, through the object's matrix.
constexpr float targetDistance = 100000.0f;

// A numbered face set of the bake: where its triangles go in the new light map, its sample
// colours while they are gathered, and its light map once painted.
struct FaceSetJob {
    cObject *object;
    int32_t group;                       // the face set's group in the object
    FaceSet *set;
    int32_t number;                      // its light map, 1..254
    int32_t depth;                       // subdivision levels per triangle
    std::vector<int32_t> corners;        // the triangles' places in the new light map
    std::unique_ptr<uint8_t[]> samples;  // RGB, viewsPerTriangle(depth) per triangle
    size_t bytes = 0;                    // of the samples
    std::vector<uint8_t> file{};         // the painted light map as a PNG file
    // What the face set held before the bake, given back when the bake ends early.
    int16_t previousNumber = 0, previousBase = 0, previousLightMap = 0;
    std::vector<int32_t> previousCorners{};
};

struct Bake {
    Engine &e;
    cRadio &radio;
    int32_t lightMapSize;
    ViewBatch batch;
    std::vector<FaceSetJob> jobs;  // every numbered face set, in number order
    Image lightMap{};              // the one light map being painted
    size_t painted = 0;            // jobs before this one are painted
    size_t waitingBytes = 0;       // sample colours of the sampled jobs not yet painted
    BakeProgress progress{};
    int64_t viewsBefore = 0;       // the baker's views rendered before this bake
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

BakeCost estimate(const Engine &e, const cRadio &radio, const std::vector<FaceSetJob> &jobs, int32_t size,
                  int32_t viewSize) {
    std::vector<BakeFaceSet> faceSets;
    for (const FaceSetJob &job : jobs) faceSets.push_back({triangleCount(*job.set), job.depth});
    uint64_t held = 0;
    for (const std::vector<uint8_t> &file : radio.lightMapFiles) held += file.size();
    return estimateBake(faceSets, {size, viewSize, e.windowWidth, e.windowHeight, held});
}

Vec3 transformPoint(const float *m, const Vec3 &p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The face set's roles for the bake: baseTexture shows the light map, lightMap holds the
// material's texture. A face set loaded with a light map shows it through the corners it
// came with; any other shows black.
void takeTextureRoles(Engine &e, FaceSetJob &job) {
    FaceSet &set = *job.set;
    job.previousBase = set.baseTexture;
    job.previousLightMap = set.lightMap;
    job.previousCorners = set.lightMapCorners;
    if (set.lightMap != 0 && !set.lightMapCorners.empty()) {
        std::swap(set.baseTexture, set.lightMap);
        return;
    }
    const uint8_t black[3] = {};
    set.lightMap = set.baseTexture;
    set.baseTexture = static_cast<int16_t>(createBufferTexture(e, black, 1, 1, GL_CLAMP));
    set.lightMapCorners = job.corners;
}

// Texture roles of the numbered face sets, and every object drawn whole from every sample
// point. Face sets that an earlier bake of this baker holds keep their roles and show what
// it baked.
void prepare(Engine &e, std::vector<FaceSetJob> &jobs) {
    auto &objects = e.table.objects;
    for (int i = 0; i < objects.count; ++i) {
        if (cObject *object = objects.at(i)) {
            object->cullTest = false;
            object->update = true;
        }
    }
    for (FaceSetJob &job : jobs) {
        job.previousNumber = job.set->bakeNumber;
        if (job.set->bakeNumber == 0) takeTextureRoles(e, job);
        job.set->bakeNumber = static_cast<int16_t>(job.number);
    }
}

// A bake ended early: every face set gets back what it held before, and the black light
// maps shown meanwhile are freed.
void giveBack(Engine &e, std::vector<FaceSetJob> &jobs) {
    for (FaceSetJob &job : jobs) {
        FaceSet &set = *job.set;
        if (job.previousNumber == 0) {
            if (set.baseTexture != job.previousLightMap && set.baseTexture >= 1 && set.baseTexture < lightMapSlots)
                freeTexture(e, set.baseTexture);
            set.baseTexture = job.previousBase;
            set.lightMap = job.previousLightMap;
            set.lightMapCorners = std::move(job.previousCorners);
        }
        set.bakeNumber = job.previousNumber;
    }
}

// Between batches of views: the progress shown, and a request to end the bake taken.
void afterViews(Bake &b) {
    if (!b.progress.cancelled) continueBake(b.e, b.progress, b.radio.viewsRendered - b.viewsBefore);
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

// Renders the views still queued, then paints every sampled face set waiting for them and
// keeps each light map as its file.
void paintWaiting(Bake &b, size_t sampled) {
    renderSampleViews(b.e, b.radio, b.batch);
    afterViews(b);
    for (; b.painted < sampled && !b.progress.cancelled; ++b.painted) {
        FaceSetJob &job = b.jobs[b.painted];
        if (!job.samples) continue;  // no memory for its samples: it keeps its light map
        paintLightMap(b.e, job.corners, job.samples.get(), job.depth, b.lightMapSize, b.lightMap);
        job.samples.reset();
        job.file = encodeLightMap(b.lightMap);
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
    if (!job.samples) return;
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
                if (b.progress.cancelled) return;
                if (addSampleView(b.e, b.radio, b.batch, {*eye, target, job.object->lightMapAngle, colour})) afterViews(b);
                colour += 3;
            }
        });
    }
    b.waitingBytes += job.bytes;
}

// Samples every numbered face set, painting the sampled ones whenever their colours add up,
// until the bake is done or asked to end.
void sampleAll(Bake &b) {
    const MeshGroup *worldOf = nullptr;
    std::vector<Vec3> world;
    for (size_t k = 0; k < b.jobs.size() && !b.progress.cancelled; ++k) {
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
// corners, and its file is kept for the baker to write; face sets that an earlier bake held
// and this one did not number get their roles back.
void install(Bake &b) {
    Engine &e = b.e;
    cRadio &radio = b.radio;
    for (std::vector<uint8_t> &file : radio.lightMapFiles) file.clear();
    radio.bakedSize = b.lightMapSize;
    std::array<const FaceSet *, lightMapSlots> numbered{};
    for (FaceSetJob &job : b.jobs) {
        numbered[job.number] = job.set;
        FaceSet &set = *job.set;
        set.lightMapCorners = std::move(job.corners);
        // Without memory for its samples or its file a face set keeps the texture it showed.
        if (!decodeLightMap(job.file, b.lightMap)) continue;
        if (set.baseTexture >= 1 && set.baseTexture < lightMapSlots) freeTexture(e, set.baseTexture);
        // Clamped to the edge texels: a clamp to the black border would darken the map's rim.
        set.baseTexture = static_cast<int16_t>(createBufferTexture(e, b.lightMap.pixels.data(), b.lightMap.width,
                                                                   b.lightMap.height, GL_CLAMP_TO_EDGE));
        radio.lightMapFiles[job.number] = std::move(job.file);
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
    const std::lock_guard<std::mutex> held(radio.lock);
    const int32_t size = std::clamp(radio.lightMapSize, 1, maxTextureSize());
    const int32_t viewSize = std::clamp(radio.viewSize, 1, std::max<int32_t>(std::min(e.windowWidth, e.windowHeight), 1));
    Bake b{e, radio, size, makeViewBatch(e, viewSize, radio.viewsPerReadBack), numberFaceSets(e, size)};
    const BakeCost cost = estimate(e, radio, b.jobs, size, viewSize);
    if (const std::string refusal = bakeRefusal(cost); !refusal.empty()) {
        platform::messageBox("Tessary Engine 2.02", refusal.c_str());
        return;
    }
    platform::setCursor(platform::Cursor::wait);
    b.progress.total = cost.views;
    b.viewsBefore = radio.viewsRendered;
    prepare(e, b.jobs);
    showEverything(e);
    for (FaceSetJob &job : b.jobs) createCornerBuffer(job.object->groups[job.group], *job.set);
    sampleAll(b);
    for (FaceSetJob &job : b.jobs) deleteCornerBuffer(*job.set);
    if (b.progress.cancelled) {
        giveBack(e, b.jobs);
        std::fprintf(stderr, "tessary: light-map bake ended early; the light maps are as they were\n");
    } else {
        install(b);
    }
    endBakeProgress(e, b.progress);
    markAllObjectsChanged(e);
    if (!b.jobs.empty()) setUpSampleViews(e, b.jobs.back().object->lightMapAngle, viewSize);
    platform::setCursor(platform::Cursor::arrow);
}

}  // namespace tessary
