// The debug geometry overlay through the frame loop: boxes, vertex labels, face labels.
#include <vector>

#include "core/gl.h"
#include "gl_fixture.h"
#include "resources/test_images.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

CornerBox boxOf(Vec3 low, Vec3 high) {
    return CornerBox{{Vec3{low.x, high.y, high.z}, Vec3{high.x, high.y, high.z}, Vec3{high.x, low.y, high.z},
                      Vec3{low.x, low.y, high.z}, Vec3{low.x, high.y, low.z}, Vec3{high.x, high.y, low.z},
                      Vec3{high.x, low.y, low.z}, Vec3{low.x, low.y, low.z}}};
}

class LabelsTest : public EngineTest {
protected:
    // An object with one visible group of one triangle at (0, 0, -30) in mesh coordinates,
    // a group box of 5 around it and an object box of 10 (world coordinates).
    cObject &addObject() {
        const int slot = e->table.objects.create(*e);
        cObject &object = *e->table.objects.at(slot);
        MeshGroup &group = object.groups.emplace_back();
        group.positions = {{0, 0, -30}, {1, 0, -30}, {0, 1, -30}};
        group.vertexCount = 3;
        group.visible = 1;
        FaceSet &set = group.faceSets.emplace_back();
        set.drawIndices = {0, 1, 2};
        set.drawCount = 1;
        group.worldBox = boxOf({-5, -5, -35}, {5, 5, -25});
        object.worldBox = boxOf({-10, -10, -40}, {10, 10, -20});
        object.groupCount = 1;
        return object;
    }

    // The presented frame's pixels.
    std::vector<uint8_t> frame() const {
        std::vector<uint8_t> rgb(size_t(e->windowWidth) * e->windowHeight * 3);
        glFinish();
        glReadBuffer(e->presentedFrameBuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, e->windowWidth, e->windowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_BACK);
        return rgb;
    }

    // The colour of the lit pixel nearest to window point (x, y), y from the bottom, within
    // radius pixels; black when none.
    std::array<int, 3> litNear(const std::vector<uint8_t> &rgb, int x, int y, int radius) const {
        for (int r = 0; r <= radius; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const uint8_t *p = &rgb[(size_t(y + dy) * e->windowWidth + x + dx) * 3];
                    if (p[0] + p[1] + p[2] > 0) return {p[0], p[1], p[2]};
                }
        return {0, 0, 0};
    }

    // Lit pixels inside a window rectangle, y from the bottom.
    int litIn(const std::vector<uint8_t> &rgb, int left, int bottom, int right, int top) const {
        int n = 0;
        for (int y = bottom; y < top; ++y)
            for (int x = left; x < right; ++x) {
                const uint8_t *p = &rgb[(size_t(y) * e->windowWidth + x) * 3];
                n += p[0] + p[1] + p[2] > 0;
            }
        return n;
    }
};

// Window pixel of the eye-space point (0, y, z) and (x, 0, z) under the start-up projection
// (60 degrees vertical, 1200 x 800).
int windowY(float y, float z) { return int(400 + 400 * (y / -z) * 1.7320508f); }
int windowX(float x, float z) { return int(600 + 400 * (x / -z) * 1.7320508f); }

}  // namespace

TEST_F(LabelsTest, ModeOneDrawsTheObjectAndGroupBoxes) {
    copyBundledFont(data.path());
    startEngine();
    addObject();
    e->geometryMode = 1;
    runFrames(1);
    const auto rgb = frame();
    // The front top edges: the object's (y 10 at z -20) yellow, the group's (y 5 at z -25)
    // green (brighter where the strips run twice over an edge).
    EXPECT_EQ(litNear(rgb, 600, windowY(10, -20), 1), (std::array<int, 3>{255, 255, 0}));
    const auto green = litNear(rgb, 600, windowY(5, -25), 1);
    EXPECT_TRUE(green[0] == 0 && green[1] >= 128 && green[2] == 0);
    EXPECT_EQ(litNear(rgb, 600, windowY(-10, -40), 1), (std::array<int, 3>{255, 255, 0})) << "back bottom edge";
    // The group number "0" right of and below the group box's first corner (-5, 5, -25), grey.
    const int cornerX = windowX(-5, -25), cornerY = windowY(5, -25);
    EXPECT_GT(litIn(rgb, cornerX - 2, cornerY - 25, cornerX + 20, cornerY + 2), 20);
    const auto grey = litNear(rgb, cornerX + 7, cornerY - 10, 8);
    EXPECT_TRUE(grey[0] > 0 && grey[0] == grey[1] && grey[1] == grey[2]);
}

TEST_F(LabelsTest, ModesTwoAndThreeLabelAtTheVertices) {
    copyBundledFont(data.path());
    startEngine();
    cObject &object = addObject();
    const int vertexX = windowX(0, -30), vertexY = windowY(0, -30), topY = windowY(1, -30);
    // The labels start at their vertices and run right and down the screen; the highest
    // vertex is (0, 1, -30).
    for (int mode : {2, 3}) {
        e->geometryMode = mode;
        runFrames(1);
        const auto rgb = frame();
        EXPECT_GT(litIn(rgb, vertexX - 2, vertexY - 60, vertexX + 200, vertexY + 2), 50) << "mode " << mode;
        EXPECT_EQ(litIn(rgb, 0, 0, vertexX - 3, 800), 0) << "nothing left of the vertex, mode " << mode;
        EXPECT_EQ(litIn(rgb, 0, topY + 3, 1200, 800), 0) << "nothing above the highest vertex, mode " << mode;
        const auto colour = litNear(rgb, vertexX + 5, vertexY - 8, 8);
        EXPECT_EQ(colour[2], 0) << "mode " << mode;
        EXPECT_GT(colour[1], 0) << "mode " << mode;
        EXPECT_EQ(colour[0] > 0, mode == 3) << "green vertex labels, olive face labels";
    }
    object.groups[0].visible = 0;
    runFrames(1);
    EXPECT_EQ(litIn(frame(), 0, 0, 1200, 800), 0) << "hidden groups are not labelled";
}

TEST_F(LabelsTest, LabelsStandUprightWithTheirTopLeftCornerAtTheirPoint) {
    writeBlockFont(data.path());  // every glyph white above, dark below
    startEngine();
    // One triangle whose corners lie 10 units apart, so that their labels do not meet.
    cObject &object = addObject();
    object.groups[0].positions = {{0, 0, -30}, {10, 0, -30}, {0, -10, -30}};
    // A glyph is 16 texels at scale 0.05, 0.8 units: 22 pixels at depth 25, 18 at depth 30.
    // The group number's colour is grey, the only one with blue, apart from the yellow and
    // green box edges that run through its corner.
    struct Case {
        int mode, x, y, glyph;
        bool greyOnly;
    };
    const Case cases[] = {
        {1, windowX(-5, -25), windowY(5, -25), 22, true},
        {2, 600, 400, 18, false},
        {3, 600, 400, 18, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        e->geometryMode = c.mode;
        runFrames(1);
        const auto rgb = frame();
        auto labelPixels = [&](int left, int bottom, int right, int top) {
            int n = 0;
            for (int y = bottom; y < top; ++y)
                for (int x = left; x < right; ++x) {
                    const uint8_t *p = &rgb[(size_t(y) * e->windowWidth + x) * 3];
                    n += c.greyOnly ? p[2] > 0 : p[0] + p[1] + p[2] > 0;
                }
            return n;
        };
        const int half = c.glyph / 2;
        // The top half of the first glyph, just below and right of the point, is lit.
        EXPECT_EQ(labelPixels(c.x + 2, c.y - half + 2, c.x + c.glyph - 2, c.y - 2), (c.glyph - 4) * (half - 4));
        EXPECT_EQ(labelPixels(c.x + 2, c.y - c.glyph + 2, c.x + c.glyph - 2, c.y - half - 2), 0) << "its bottom half";
        EXPECT_EQ(labelPixels(c.x - 40, c.y + 2, c.x + 40, c.y + 40), 0) << "above the point";
        EXPECT_EQ(labelPixels(c.x - 40, c.y - 40, c.x - 2, c.y - 2), 0) << "left of the point";
    }
}
