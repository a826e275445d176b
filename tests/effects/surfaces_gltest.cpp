// The frame loop steps water, fluid and deformers on every pass, and a surface's step reaches
// its group's GL buffers.
#include "command_helper.h"
#include "core/gl.h"
#include "effects/deform.h"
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

int addGridWithBuffers(Engine &e) {
    const int slot = addObject(e, {makeGrid(5)});
    createBuffers(*e.table.objects.at(slot));
    return slot;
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
