// Objects with a real GL context: buffer objects made, refreshed by mode and deleted, and
// the placement pushTransform applies for each fixed mode.
#include <cmath>

#include "command_helper.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "platform/platform.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Checks what object code leaves behind by asking GL itself instead of reading the engine's own
// fields. The struct looks up its entry points while it is constructed, so a test builds it only
// after startEngine. Buffer sizes and contents are then read between calls to refreshBuffers,
// whose effect shows as a difference from the previous reading. The placement test reads the
// modelview matrix back after pushTransform, and the last test follows a mesh from the load
// command to a pixel.
struct BufferQueries {
    PFNGLGETBUFFERPARAMETERIVARBPROC parameter =
        reinterpret_cast<PFNGLGETBUFFERPARAMETERIVARBPROC>(platform::glProcAddress("glGetBufferParameterivARB"));
    PFNGLGETBUFFERSUBDATAARBPROC subData =
        reinterpret_cast<PFNGLGETBUFFERSUBDATAARBPROC>(platform::glProcAddress("glGetBufferSubDataARB"));
    PFNGLISBUFFERARBPROC isBuffer = reinterpret_cast<PFNGLISBUFFERARBPROC>(platform::glProcAddress("glIsBufferARB"));
    PFNGLBINDBUFFERARBPROC bind = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(platform::glProcAddress("glBindBufferARB"));

    // The -1 stays in place if GL rejects the query, and no expected size equals it.
    GLint size(GLenum target, GLuint buffer) const {
        GLint bytes = -1;
        bind(target, buffer);
        parameter(target, GL_BUFFER_SIZE_ARB, &bytes);
        bind(target, 0);
        return bytes;
    }
    Vec3 firstVector(GLuint buffer) const {
        Vec3 v;
        bind(GL_ARRAY_BUFFER_ARB, buffer);
        subData(GL_ARRAY_BUFFER_ARB, 0, sizeof v, &v);
        bind(GL_ARRAY_BUFFER_ARB, 0);
        return v;
    }
};

class ObjectGL : public EngineTest {};

}  // namespace

TEST_F(ObjectGL, BuffersAreMadeRefreshedByModeAndDeleted) {
    // A vertex after a face starts a new group, while face numbers keep counting through the file.
    // The second group therefore holds vertices 4 to 7, and its two faces give six indices.
    data.write("pair.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\nf 4 5 6\nf 5 7 6\n");
    startEngine();
    const BufferQueries gl;
    const int slot = loadObject(*e, "pair");
    cObject &object = *e->table.objects.at(slot);
    ASSERT_EQ(object.groups.size(), 2u);

    const MeshGroup &second = object.groups[1];
    const GLint expected[5] = {4 * 12, 4 * 12, 4 * 8, 4 * 12, 4 * 12};  // tangents, binormals: storage only
    for (int role = 0; role < 5; ++role) {
        ASSERT_NE(second.buffers[role], 0u) << role;
        EXPECT_EQ(gl.size(GL_ARRAY_BUFFER_ARB, second.buffers[role]), expected[role]) << role;
    }
    FaceSet &set = object.groups[1].faceSets[0];
    EXPECT_EQ(gl.size(GL_ELEMENT_ARRAY_BUFFER_ARB, set.indexBuffer), 2 * 6);

    // Mode 1 re-fills positions and normals only; mode 4 the element buffers only.
    object.groups[1].positions[0] = {9, 9, 9};
    // The count is in triangles: mode 4 then uploads 3 indices of two bytes, and the element
    // buffer shrinks from 12 bytes to 6. Setting it before mode 1 runs shows that mode 1 leaves
    // the old size alone.
    set.drawCount = 1;
    refreshBuffers(object, 3);
    EXPECT_EQ(gl.firstVector(second.buffers[0]).x, 0.0f) << "mode 3 does nothing";
    refreshBuffers(object, 1);
    EXPECT_EQ(gl.firstVector(second.buffers[0]).x, 9.0f);
    EXPECT_EQ(gl.size(GL_ELEMENT_ARRAY_BUFFER_ARB, set.indexBuffer), 2 * 6);
    refreshBuffers(object, 4);
    EXPECT_EQ(gl.size(GL_ELEMENT_ARRAY_BUFFER_ARB, set.indexBuffer), 6);

    // The buffer names are copied first, since second and set refer into the object that
    // deleteObject removes.
    const GLuint positions = second.buffers[0], elements = set.indexBuffer;
    deleteObject(*e, slot);
    EXPECT_FALSE(gl.isBuffer(positions));
    EXPECT_FALSE(gl.isBuffer(elements));
}

TEST_F(ObjectGL, PushTransformPlacesByFixedMode) {
    data.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    startEngine();
    cObject &object = *e->table.objects.at(loadObject(*e, "tri"));
    object.position = {1, 2, -3};
    object.rotation = {30, 45, 60};
    rebuildMatrix(object);
    // Fixed modes 1 and -1 take this off the view in force: (7, 0, 0) - (4, 5, 6) = (3, -5, -6).
    // Mode 2 drops the view altogether, and mode 0 leaves it as it is.
    e->cameraTranslation = {4, 5, 6};

    // The view in force before the object is placed: a translation by (7, 0, 0).
    struct Case {
        int16_t fixedMode;
        Vec3 offset;  // translation applied before the object's own matrix
    } cases[] = {{0, {7, 0, 0}}, {1, {3, -5, -6}}, {-1, {3, -5, -6}}, {2, {0, 0, 0}}};
    for (const Case &c : cases) {
        object.fixedMode = c.fixedMode;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(7, 0, 0);
        pushTransform(object);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // pushTransform leaves its matrix on the stack, so each pass pops it to stay balanced.
        glPopMatrix();
        // The view is a pure translation, so the three axis columns must equal the object's own;
        // only elements 12 to 14 take the offset.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], object.matrix[i], 1e-5) << "mode " << c.fixedMode << " [" << i << "]";
        EXPECT_NEAR(m[12], object.matrix[12] + c.offset.x, 1e-5) << "mode " << c.fixedMode;
        EXPECT_NEAR(m[13], object.matrix[13] + c.offset.y, 1e-5) << "mode " << c.fixedMode;
        EXPECT_NEAR(m[14], object.matrix[14] + c.offset.z, 1e-5) << "mode " << c.fixedMode;
    }
}

// The load command reaches the OBJ reader, and the buffers it fills are what gets drawn:
// a red square in front of the camera covers the middle of the window.
TEST_F(ObjectGL, ALoadedMeshIsDrawnFromItsBuffers) {
    data.write("square.obj", "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const int slot = send(*e, kindLoad, "square").result;
    ASSERT_EQ(slot, 0);
    send(*e, 1, "position", {0, 0, 0, 40});
    send(*e, 1, "diffuse", {0, 1, 0, 0});
    send(*e, 1, "active", {0, 1});
    runFrames(2);
    const auto middle = presentedPixel(e->windowWidth / 2, e->windowHeight / 2);
    EXPECT_EQ(middle[0], 255);
    EXPECT_EQ(middle[1], 0);
    EXPECT_EQ(middle[2], 0);
}
