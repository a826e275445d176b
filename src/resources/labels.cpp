// The debug geometry overlay's boxes and labels (modes 1 to 3). Main thread, inside the
// overlay pass, which has switched depth test, culling, depth writes and lighting off and
// blending on; every function here leaves texturing, depth test and culling on.
#include <algorithm>
#include <cstdio>

#include "core/gl.h"
#include "resources/font.h"
#include "scene/object.h"

namespace tessary {

namespace {

constexpr float labelScale = 0.05f;

// The five strips that run once over all twelve edges of a box.
constexpr int boxStrips[5][5] = {
    {0, 1, 2, 3, 0}, {4, 5, 1, 0, 4}, {1, 5, 6, 2, 1}, {4, 0, 3, 7, 4}, {5, 4, 7, 6, 5},
};

}  // namespace

void drawBoxEdges(const CornerBox &box) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (const auto &strip : boxStrips) {
        glBegin(GL_LINE_STRIP);
        for (int corner : strip) glVertex3f(box.corners[corner].x, box.corners[corner].y, box.corners[corner].z);
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void drawGroupBoxes(Engine &engine, const cObject &object) {
    char label[16];
    for (size_t j = 0; j < object.groups.size(); ++j) {
        const CornerBox &box = object.groups[j].worldBox;
        glColor3f(0, 0.5f, 0);
        drawBoxEdges(box);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        std::snprintf(label, sizeof label, "%d", static_cast<int>(j));
        drawLabel(engine, box.corners[0], labelScale, label, 0.5f, 0.5f, 0.5f, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    glColor3f(1, 1, 0);
    drawBoxEdges(object.worldBox);
}

void drawVertexLabels(Engine &engine, const cObject &object) {
    char label[32];
    pushTransform(object);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (size_t i = 0; i < object.groups.size(); ++i) {
        const MeshGroup &group = object.groups[i];
        if (group.visible == 0) continue;
        for (size_t k = 0; k < group.positions.size(); ++k) {
            std::snprintf(label, sizeof label, "%d-%d", static_cast<int>(i), static_cast<int>(k));
            drawLabel(engine, group.positions[k], labelScale, label, 0, 0.5f, 0, 1);
        }
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glPopMatrix();
}

void drawFaceLabels(Engine &engine, const cObject &object) {
    char label[48];
    pushTransform(object);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (size_t i = 0; i < object.groups.size(); ++i) {
        const MeshGroup &group = object.groups[i];
        if (group.visible == 0) continue;
        for (size_t k = 0; k < group.faceSets.size(); ++k) {
            const FaceSet &set = group.faceSets[k];
            // Only whole triangles of the drawn list, and only corners the group has.
            const size_t drawn = set.drawCount > 0 ? static_cast<size_t>(set.drawCount) : 0;
            const size_t triangles = std::min(drawn, set.drawIndices.size() / 3);
            for (size_t t = 0; t < triangles; ++t) {
                const uint16_t first = set.drawIndices[3 * t];
                if (first >= group.positions.size()) continue;
                std::snprintf(label, sizeof label, "%d,%d,%d", static_cast<int>(i), static_cast<int>(k),
                              static_cast<int>(t));
                drawLabel(engine, group.positions[first], labelScale, label, 0.5f, 0.5f, 0, 1);
            }
        }
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glPopMatrix();
}

}  // namespace tessary
