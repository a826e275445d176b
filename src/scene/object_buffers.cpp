// GPU buffers of an object: five array buffers per group (positions, normals, texture
// coordinates, tangents, binormals) and one element buffer per face set, as ARB buffer
// objects. Main thread with the GL context current. Without a context the entry points are
// null and nothing is created, so objects also live in processes without GL.
#include "core/gl_extensions.h"
#include "scene/object.h"

namespace tessary {

namespace {

enum BufferRole { positionBuffer, normalBuffer, texCoordBuffer, tangentBuffer, binormalBuffer };

// Stores size bytes (data may be null: storage only) in the buffer.
void fillBuffer(GLenum target, GLuint buffer, size_t size, const void *data) {
    ext.glBindBufferARB(target, buffer);
    ext.glBufferDataARB(target, static_cast<GLsizeiptrARB>(size), data, GL_DYNAMIC_DRAW_ARB);
    ext.glBindBufferARB(target, 0);
}

// Tangents and binormals get vertexCount storage also before they are computed.
void fillArrayBuffer(MeshGroup &group, BufferRole role) {
    const GLuint buffer = group.buffers[role];
    if (buffer == 0) return;
    const size_t vertexBytes = group.positions.size() * sizeof(Vec3);
    switch (role) {
    case positionBuffer: fillBuffer(GL_ARRAY_BUFFER_ARB, buffer, vertexBytes, group.positions.data()); break;
    case normalBuffer: fillBuffer(GL_ARRAY_BUFFER_ARB, buffer, vertexBytes, group.normals.data()); break;
    case texCoordBuffer:
        fillBuffer(GL_ARRAY_BUFFER_ARB, buffer, group.texCoords.size() * sizeof(TexCoord), group.texCoords.data());
        break;
    case tangentBuffer:
        fillBuffer(GL_ARRAY_BUFFER_ARB, buffer, vertexBytes, group.tangents.empty() ? nullptr : group.tangents.data());
        break;
    case binormalBuffer:
        fillBuffer(GL_ARRAY_BUFFER_ARB, buffer, vertexBytes,
                   group.binormals.empty() ? nullptr : group.binormals.data());
        break;
    }
}

void fillElementBuffer(FaceSet &set) {
    if (set.indexBuffer == 0) return;
    fillBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, set.indexBuffer, static_cast<size_t>(set.drawCount) * 3 * sizeof(uint16_t),
               set.drawIndices.data());
}

bool haveBufferObjects() { return ext.glGenBuffersARB && ext.glBindBufferARB && ext.glBufferDataARB; }

}  // namespace

void createBuffers(cObject &object) {
    if (!haveBufferObjects()) return;
    for (MeshGroup &group : object.groups) {
        ext.glGenBuffersARB(5, group.buffers);
        for (BufferRole role : {positionBuffer, normalBuffer, texCoordBuffer, tangentBuffer, binormalBuffer}) {
            fillArrayBuffer(group, role);
        }
        for (FaceSet &set : group.faceSets) {
            ext.glGenBuffersARB(1, &set.indexBuffer);
            fillElementBuffer(set);
        }
    }
}

void refreshBuffers(cObject &object, int mode) {
    if (!haveBufferObjects()) return;
    for (MeshGroup &group : object.groups) {
        if (mode == 0) {
            for (BufferRole role : {positionBuffer, normalBuffer, texCoordBuffer, tangentBuffer, binormalBuffer}) {
                fillArrayBuffer(group, role);
            }
        } else if (mode == 1) {
            fillArrayBuffer(group, positionBuffer);
            fillArrayBuffer(group, normalBuffer);
        }
        if (mode == 0 || mode == 4) {
            for (FaceSet &set : group.faceSets) fillElementBuffer(set);
        }
    }
}

void refreshGroupVertexBuffers(MeshGroup &group) {
    if (!haveBufferObjects()) return;
    fillArrayBuffer(group, positionBuffer);
    fillArrayBuffer(group, normalBuffer);
}

void refreshTexCoordBuffer(MeshGroup &group) {
    if (haveBufferObjects()) fillArrayBuffer(group, texCoordBuffer);
}

void deleteBuffers(cObject &object) {
    for (MeshGroup &group : object.groups) {
        if (ext.glDeleteBuffersARB) {
            for (GLuint &buffer : group.buffers) {
                if (buffer != 0) ext.glDeleteBuffersARB(1, &buffer);
            }
            for (FaceSet &set : group.faceSets) {
                if (set.indexBuffer != 0) ext.glDeleteBuffersARB(1, &set.indexBuffer);
                if (set.cornerBuffer != 0) ext.glDeleteBuffersARB(1, &set.cornerBuffer);
            }
        }
        for (GLuint &buffer : group.buffers) buffer = 0;
        for (FaceSet &set : group.faceSets) set.indexBuffer = set.cornerBuffer = 0;
    }
}

}  // namespace tessary
