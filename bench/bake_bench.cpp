// Bake time of the baking example's room (light maps of 256, views of 64 x 64, depth 2)
// against a floor measured in the same run: a minimal GL loop that draws what the sample
// views show (the same triangles with the same light maps and colours, and the Lambert
// overlay) from the same sample points into as many 64 x 64 views, reading each one back on
// its own; the same floor without read-backs shows what they cost. The engine's bake is
// timed twice: its views read back together from tiles of the window, and one view per
// read-back. Each round times the four in turn; medians.
// usage: bake_bench DATA_FOLDER ROUNDS   (DATA_FOLDER holds room.obj, box.obj, panel.obj and
// lambert.png from make_baking_data and make_lambert)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bake/light_map_layout.h"
#include "bake/radio.h"
#include "bake/sample_views.h"
#include "bench_scene.h"
#include "core/gl_extensions.h"
#include "resources/texture.h"
#include "scene/object.h"
#include "median.h"

using namespace tessary;
using namespace bench;

namespace {

constexpr uint8_t kindObject = 1, kindRadio = 10;
constexpr int lightMapSize = 256, viewSize = 64, depth = 2, angle = 120;

// Wall and CPU seconds (the CPU time of every thread, the rasterizer's included).
struct Seconds {
    double wall, cpu;
};

class Stopwatch {
public:
    Stopwatch() : wall(std::chrono::steady_clock::now()), cpu(cpuNow()) {}
    Seconds read() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), cpuNow() - cpu};
    }

private:
    static double cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + t.tv_nsec * 1e-9;
    }
    std::chrono::steady_clock::time_point wall;
    double cpu;
};

// A vertex of the floor's buffers: world position and its coordinates in the light map.
struct FloorVertex {
    Vec3 position;
    TexCoord texCoord;
};

// A face set as the sample views draw it: its triangles in a buffer, the texture in its base
// role (a light map during a bake; each bake uploads new ones), its colour and culling.
struct FloorSet {
    GLuint buffer;
    GLsizei vertices;
    const FaceSet *source;
    GLuint texture;
    const float *colour;
    int32_t frontFace;
};

struct View {
    Vec3 eye, target;
};

struct Floor {
    std::vector<FloorSet> sets;
    std::vector<View> views;  // the sample points of the lit objects in the bake's order
    GLuint lambert;
    GLuint lambertQuad;  // the baker's display list of the view-filling quad
    size_t triangles = 0;
};

Vec3 transform(const float *m, const Vec3 &p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Where a triangle corner lies in its face set's light map, as the sample views draw it;
// (0, 0) on a face set without a light map (the unlit panel, drawn untextured).
TexCoord lightMapCoordinates(const FaceSet &set, int corner) {
    if (set.lightMapCorners.empty()) return {0, 0};
    const int32_t *c = &set.lightMapCorners[4 * corner];
    return {float(c[0]) / float(c[3]), float(c[1]) / float(c[3])};
}

// Taken after a bake, so that the lit face sets hold their light maps in the base role.
Floor buildFloor(const Engine &e) {
    Floor floor;
    floor.lambert = glTexture(e, e.baker->lambertImage);
    floor.lambertQuad = e.baker->quadList;
    const auto mid = [](const Vec3 &a, const Vec3 &b) { return Vec3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f}; };
    for (int i = 0; i < e.table.objects.count; ++i) {
        const cObject &o = *e.table.objects.at(i);
        for (const MeshGroup &group : o.groups)
            for (const FaceSet &set : group.faceSets) {
                std::vector<FloorVertex> vertices;
                for (int t = 0; t < set.triangleCount; ++t) {
                    Vec3 p[3];
                    for (int k = 0; k < 3; ++k) {
                        const uint16_t index = set.allIndices[3 * t + k];
                        p[k] = transform(o.matrix, group.positions[index]);
                        vertices.push_back({p[k], lightMapCoordinates(set, 3 * t + k)});
                    }
                    if (o.unlit) continue;
                    const Vec3 &n = set.faceNormals[t];
                    const Vec3 target = transform(o.matrix, {n.x * 100000, n.y * 100000, n.z * 100000});
                    subdivide(p[0], p[1], p[2], depth, mid, [&](const Vec3 &a, const Vec3 &b, const Vec3 &c) {
                        for (const Vec3 *eye : {&a, &b, &c}) floor.views.push_back({*eye, target});
                    });
                }
                FloorSet drawn{0, GLsizei(vertices.size()), &set, glTexture(e, set.baseTexture), set.diffuse, o.frontFace};
                ext.glGenBuffersARB(1, &drawn.buffer);
                ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, drawn.buffer);
                ext.glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(FloorVertex)), vertices.data(),
                                    GL_STATIC_DRAW_ARB);
                floor.triangles += set.triangleCount;
                floor.sets.push_back(drawn);
            }
    }
    return floor;
}

// The light maps of the latest bake: each bake frees the textures of the one before.
void takeLightMaps(const Engine &e, Floor &floor) {
    for (FloorSet &set : floor.sets) set.texture = glTexture(e, set.source->baseTexture);
}

void drawFloorView(const Floor &floor, const View &view) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    sampleLookAt(view.eye, view.target);
    for (const FloorSet &set : floor.sets) {
        if (set.texture) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, set.texture);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        if (set.frontFace == 2) {  // the object's culling is off
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(set.frontFace);
        }
        glColor4fv(set.colour);
        ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, set.buffer);
        glVertexPointer(3, GL_FLOAT, sizeof(FloorVertex), nullptr);
        glTexCoordPointer(2, GL_FLOAT, sizeof(FloorVertex), reinterpret_cast<const void *>(sizeof(Vec3)));
        glDrawArrays(GL_TRIANGLES, 0, set.vertices);
    }
    // The Lambert overlay: black with the weight's alpha, over the whole view.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, floor.lambert);
    glColor4f(1, 1, 1, 1);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glCallList(floor.lambertQuad);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Draws the views one at a time, reading each back before the next; averages the first
// `kept` of them into colours, as the bake does. Without read-backs each view is only
// flushed, and the last one waited for: what the read-backs cost.
Seconds timeFloor(const Engine &e, const Floor &floor, bool readBack, size_t kept, std::vector<uint8_t> &colours) {
    std::vector<uint8_t> pixels(viewSize * viewSize * 3);
    colours.assign(kept * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, viewSize, viewSize);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, viewSize, viewSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(angle, 1, e.nearClip, e.farClip);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    const Stopwatch watch;
    for (size_t v = 0; v < floor.views.size(); ++v) {
        drawFloorView(floor, floor.views[v]);
        if (!readBack) {
            glFlush();
            continue;
        }
        glReadPixels(0, 0, viewSize, viewSize, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        if (v < kept) averageView(pixels.data(), viewSize * 3, viewSize, e.baker->darkLevel, e.baker->litPower, &colours[v * 3]);
    }
    glFinish();
    const Seconds seconds = watch.read();
    glDisable(GL_SCISSOR_TEST);
    ext.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return seconds;
}

// The first views of the bake through the engine's own sample-view path, for the check that
// the floor draws the same.
std::vector<uint8_t> bakeViewColours(Engine &e, const Floor &floor, size_t count) {
    std::vector<uint8_t> colours(count * 3);
    ViewBatch batch = makeViewBatch(e, viewSize, 0);
    for (size_t v = 0; v < count; ++v) addSampleView(e, *e.baker, batch, {floor.views[v].eye, floor.views[v].target, angle, &colours[v * 3]});
    renderSampleViews(e, *e.baker, batch);
    return colours;
}

Seconds timeBake(Engine &e, int32_t viewsPerReadBack) {
    e.baker->viewsPerReadBack = viewsPerReadBack;
    const Stopwatch watch;
    command(e, kindRadio, "calc");
    return watch.read();
}

// The example's room, box and panel, placed and coloured as its script does, with its
// camera, texture filter and baker settings.
void buildRoom(Engine &e) {
    command(e, kindScene, "camera", 1, 2000, 75);
    command(e, kindScene, "tfilter", 1);
    const int room = command(e, kindLoad, "room");
    const float colours[6][3] = {{0.8f, 0.78f, 0.72f}, {0.9f, 0.9f, 0.9f}, {0.85f, 0.85f, 0.85f},
                                 {0.3f, 0.4f, 0.9f},   {0.9f, 0.2f, 0.15f}, {0.2f, 0.8f, 0.3f}};
    for (int g = 0; g < 6; ++g) {
        command(e, kindObject, "matcolr", float(room), float(g), 0, colours[g][0]);
        command(e, kindObject, "matcolg", float(room), float(g), 0, colours[g][1]);
        command(e, kindObject, "matcolb", float(room), float(g), 0, colours[g][2]);
    }
    const int box = command(e, kindLoad, "box");
    command(e, kindObject, "position", float(box), -30, 0, 35);
    command(e, kindObject, "rotation", float(box), 0, 25, 0);
    command(e, kindObject, "diffuse", float(box), 0.9f, 0.9f, 0.9f);
    command(e, kindObject, "cull", float(box), 2);
    for (const int lit : {room, box}) command(e, kindObject, "lighted", float(lit), 1);
    const int panel = command(e, kindLoad, "panel");
    command(e, kindObject, "position", float(panel), 0, 119, 0);
    command(e, kindObject, "diffuse", float(panel), 1, 1, 1);
    for (const int o : {room, box, panel}) command(e, kindObject, "active", float(o), 1);
    command(e, kindNew, "cRadio");
    command(e, kindRadio, "savemode", 0);
    command(e, kindRadio, "lmsize", lightMapSize);
    command(e, kindRadio, "scrsize", viewSize);
    command(e, kindRadio, "polydiv", depth);
    command(e, kindRadio, "litpower", 8);
}

Seconds median(const std::vector<Seconds> &values) {
    const auto middle = [&](double Seconds::*field) {
        std::vector<double> v;
        for (const Seconds &s : values) v.push_back(s.*field);
        return bench::median(v);
    };
    return {middle(&Seconds::wall), middle(&Seconds::cpu)};
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake_bench DATA_FOLDER ROUNDS\n");
        return 2;
    }
    Engine *started = start(argv[1]);
    if (!started) return 1;
    Engine &e = *started;
    const int rounds = std::max(std::atoi(argv[2]), 1);
    buildRoom(e);
    if (e.baker->lambertImage == 0) {
        std::fprintf(stderr, "bake_bench: no lambert.png in %s\n", argv[1]);
        return 1;
    }
    timeBake(e, 0);  // warm up: buffers, textures, shader variants; the light maps for the floor
    Floor floor = buildFloor(e);

    std::vector<uint8_t> floorColours;
    std::vector<Seconds> floorTimes, drawOnly, batched, single;
    const int64_t readBacksBefore = e.baker->readBacks;
    for (int round = 0; round < rounds; ++round) {
        takeLightMaps(e, floor);
        floorTimes.push_back(timeFloor(e, floor, true, 0, floorColours));
        drawOnly.push_back(timeFloor(e, floor, false, 0, floorColours));
        batched.push_back(timeBake(e, 0));
        single.push_back(timeBake(e, 1));
    }
    const long long batches = (e.baker->readBacks - readBacksBefore) / rounds - (long long)floor.views.size();

    // The floor drew what the bake's views show: compare the averages of the first views, with
    // the light maps of the last bake.
    takeLightMaps(e, floor);
    const size_t compared = std::min<size_t>(floor.views.size(), 200);
    timeFloor(e, floor, true, compared, floorColours);
    const std::vector<uint8_t> bakeColours = bakeViewColours(e, floor, compared);
    size_t same = 0;
    for (size_t i = 0; i < compared * 3; ++i) same += std::abs(floorColours[i] - bakeColours[i]) <= 1;

    const double views = double(floor.views.size());
    const Seconds f = median(floorTimes), d = median(drawOnly), b = median(batched), s = median(single);
    std::printf("window %d x %d, no multisampling during the bake, light maps %d, views %d x %d, depth %d, %zu triangles "
                "drawn per view, %.0f views per bake, %d rounds, medians; CPU seconds count the rasterizer's threads\n",
                e.windowWidth, e.windowHeight, lightMapSize, viewSize, viewSize, depth, floor.triangles, views, rounds);
    std::printf("check: %zu of %zu channel averages of the floor's first views within 1 of the bake's\n", same, compared * 3);
    std::printf("floor, one read-back per view:  %6.2f s wall %6.2f s CPU  %5.0f views/s\n", f.wall, f.cpu, views / f.wall);
    std::printf("floor without read-backs:       %6.2f s wall %6.2f s CPU  %5.0f views/s\n", d.wall, d.cpu, views / d.wall);
    std::printf("bake, %lld read-backs:          %6.2f s wall %6.2f s CPU  %5.0f views/s\n", batches, b.wall, b.cpu,
                views / b.wall);
    std::printf("bake, one read-back per view:   %6.2f s wall %6.2f s CPU  %5.0f views/s\n", s.wall, s.cpu, views / s.wall);
    std::printf("bake / floor: %.2f wall, %.2f CPU (target <= 0.5); one read-back per view / batched: %.2f wall, %.2f CPU\n",
                b.wall / f.wall, b.cpu / f.cpu, s.wall / b.wall, s.cpu / b.cpu);
    shutdown();
    return 0;
}
