// The frame loop steps water, fluid and deformers on every pass, and a surface's step reaches
// its group's GL buffers; a shuffled grid after "sortfaces" looks as the grid did; a
// deformer's alpha fades an opaque object.
#include <vector>

#include "command_helper.h"
#include "core/gl.h"
#include "effects/deform.h"
#include "effects/effect_scene.h"
#include "effects/surface_builders.h"
#include "gl_fixture.h"
#include "platform/platform.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Vertex k of an array buffer.
Vec3 bufferVector(GLuint buffer, int k) {
    const auto bind = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(platform::glProcAddress("glBindBufferARB"));
    const auto read = reinterpret_cast<PFNGLGETBUFFERSUBDATAARBPROC>(platform::glProcAddress("glGetBufferSubDataARB"));
    Vec3 v;
    bind(GL_ARRAY_BUFFER_ARB, buffer);
    read(GL_ARRAY_BUFFER_ARB, k * sizeof v, sizeof v, &v);
    bind(GL_ARRAY_BUFFER_ARB, 0);
    return v;
}

constexpr uint8_t objectKind = 1;

int addGridWithBuffers(Engine &e, MeshGroup grid = makeGrid(5)) {
    const int slot = addObject(e, {std::move(grid)});
    cObject &object = *e.table.objects.at(slot);
    computeBoxes(object);
    computeNormals(object);  // the face normals that culling reads
    createBuffers(object);
    return slot;
}

// The presented frame, whole, as RGBA rows from the bottom.
std::vector<uint8_t> presentedPicture(const Engine &e) {
    std::vector<uint8_t> picture(size_t(e.windowWidth) * e.windowHeight * 4);
    glFinish();
    glReadBuffer(e.presentedFrameBuffer);
    glReadPixels(0, 0, e.windowWidth, e.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glReadBuffer(GL_BACK);
    return picture;
}

}  // namespace

TEST_F(EngineTest, TheFrameLoopStepsSurfacesAndDeformers) {
    startEngine();
    const int lake = addGridWithBuffers(*e), pool = addGridWithBuffers(*e), crate = addGridWithBuffers(*e);
    e->table.objects.at(lake)->groups[0].positions[12].y = 10;
    send(*e, kindNew, "cWater", {float(lake)});
    send(*e, 3, "wave", {0, 3, 30, 0.02f});  // no drops
    send(*e, 3, "speed", {0, 0, 10});        // a step on every pass
    send(*e, 3, "active", {0, 1});
    send(*e, kindNew, "cFluide", {float(pool)});
    send(*e, 15, "speed", {0, 0});
    send(*e, 15, "addperturb", {0, 2, 2, 1});
    send(*e, 15, "active", {0, 1});
    send(*e, kindNew, "cDeform", {float(crate)});
    send(*e, 9, "spin", {0, 0, 10, 0});
    send(*e, 9, "speed", {0, 0});
    send(*e, 9, "active", {0, 1});
    e->table.deformers.at(0)->nextTick = e->now;  // due at once, whatever the clock says

    runFrames(3);
    const MeshGroup &water = e->table.objects.at(lake)->groups[0];
    EXPECT_NE(water.positions[12].y, 10) << "stepped";
    EXPECT_EQ(bufferVector(water.buffers[0], 12).y, water.positions[12].y) << "positions uploaded";
    EXPECT_EQ(bufferVector(water.buffers[1], 7).z, water.normals[7].z) << "normals uploaded";
    EXPECT_NE(water.normals[7].z, 0) << "tilted towards the raised vertex";
    EXPECT_NE(e->table.objects.at(pool)->groups[0].positions[12].y, 1) << "the kick replaced by its cell";
    EXPECT_GE(e->table.objects.at(crate)->rotation.y, 10) << "spun";
}

TEST_F(EngineTest, AShuffledGridAfterSortFacesLooksAsTheGridDid) {
    startEngine();
    // The camera 20 units above the middle of the 12 x 12 grid (x 0..11, script z 0..11), looking
    // down at its orange cells on black.
    send(*e, kindScene, "color", {0, 0, 0});
    send(*e, kindScene, "position", {5.5f, 20, 5.5f});
    send(*e, kindScene, "rotation", {-90, 0, 0});
    const int grid = addGridWithBuffers(*e, makeGrid(12)), sorted = addGridWithBuffers(*e, makeShuffledGrid(12));
    for (int object : {grid, sorted}) send(*e, objectKind, "diffuse", {float(object), 1, 0.5f, 0});

    send(*e, objectKind, "active", {float(sorted), 0});
    runFrames(1);
    const std::vector<uint8_t> expected = presentedPicture(*e);
    send(*e, objectKind, "active", {float(grid), 0});
    send(*e, objectKind, "active", {float(sorted), 1});
    runFrames(1);
    send(*e, kindNew, "cWater", {float(sorted)});
    send(*e, 3, "sortfaces", {0});
    runFrames(1);
    const std::vector<uint8_t> picture = presentedPicture(*e);

    int different = 0, covered = 0;
    for (size_t i = 0; i < picture.size(); i += 4) {
        different += picture[i] != expected[i] || picture[i + 1] != expected[i + 1] || picture[i + 2] != expected[i + 2];
        covered += expected[i] == 255;
    }
    EXPECT_GT(covered, 100000) << "the grid fills much of the window";
    EXPECT_EQ(different, 0) << "pixels that differ from the unshuffled grid's";
}

TEST_F(EffectsTest, ADeformersAlphaFadesAnOpaqueObjectAndAtOneItIsOpaqueAgain) {
    square(0, 0, 200, 40, 0, 0, 1);                  // blue, behind
    const int red = square(0, 0, 100, 20, 1, 0, 0);  // red, in front
    send(*e, kindNew, "cDeform", {float(red)});
    command(9, "speed", 0, {20});
    command(9, "blend", 0, {0, 0, 0, -0.25f});
    command(9, "active", 0, {1});
    // The first frame at 0 ms comes before the first tick at 10 ms; then a tick per frame.
    for (int i = 0; i < 3; ++i) frame();
    expectColour(at(centreX, centreY), 128, 0, 128, "red at alpha 0.5 over blue");
    command(9, "blend", 0, {0, 0, 0, 0.25f});
    frame();
    frame();
    expectColour(at(centreX, centreY), 255, 0, 0, "red at alpha 1");
    EXPECT_FALSE(e->table.objects.at(red)->groups[0].faceSets[0].transparent) << "in the opaque pass again";
}
