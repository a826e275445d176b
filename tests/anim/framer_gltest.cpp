// Animators in the running frame loop on the fixed-step clock: an object moved along its
// path on screen, and the path overlay of geometry mode 4 with its labelled keys.
#include <array>
#include <string>

#include "command_helper.h"
#include "resources/test_images.h"
#include "stepped_fixture.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindFramer = 8;

class FramerDrawTest : public SteppedEngineTest {
protected:
    // An animator of target with keys at frames 0 and 10 at script (x0, y, 40) and (x1, y, 40).
    int twoKeys(float target, float x0, float x1, float y) {
        const int f = send(*e, kindNew, "cFramer", {target}).result;
        sendTo(*e, kindFramer, f, "addkey", {0});
        sendTo(*e, kindFramer, f, "addkey", {10});
        sendTo(*e, kindFramer, f, "position", {0, x0, y, 40});
        sendTo(*e, kindFramer, f, "position", {1, x1, y, 40});
        return f;
    }
    bool isColour(int x, int y, int r, int g, int b) {
        const auto p = presentedPixel(x, y);
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
    // Whether a few rows around y in column x show the colour (a line is one pixel wide).
    bool lineAt(int x, int y, int r, int g, int b) {
        for (int dy = -3; dy <= 3; ++dy)
            if (isColour(x, y + dy, r, g, b)) return true;
        return false;
    }
    int whitePixels(int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) count += isColour(x, y, 255, 255, 255);
        return count;
    }
};

}  // namespace

TEST_F(FramerDrawTest, AnObjectMovesAlongItsPathOnScreen) {
    data.write("chip.obj", "v -5 -5 0\nv 5 -5 0\nv 5 5 0\nv -5 5 0\nf 1 2 3\nf 1 3 4\n");
    startEngine();
    const int chip = send(*e, kindLoad, "chip").result;
    for (const char *command : {"diffuse", "active"}) sendTo(*e, 1, chip, command, {1, 1, 1});
    const int f = twoKeys(static_cast<float>(chip), -20, 20, 0);
    sendTo(*e, kindFramer, f, "start");
    // At distance 40 the view is 69.3 units wide: script x -20 shows at pixel 254, +20 at 946.
    frameAt(10);
    EXPECT_TRUE(isColour(254, 400, 255, 255, 255)) << "frame 0: the first key";
    EXPECT_TRUE(isColour(946, 400, 0, 0, 0));
    for (int tick = 20; tick <= 120; tick += 10) frameAt(tick);
    EXPECT_TRUE(isColour(946, 400, 255, 255, 255)) << "frame 10: the last key";
    EXPECT_TRUE(isColour(254, 400, 0, 0, 0));
    EXPECT_EQ(send(*e, kindStatus, "cObjPX", {static_cast<float>(chip)}).result, 20);
    EXPECT_EQ(send(*e, kindStatus, "cObjPZ", {static_cast<float>(chip)}).result, -40);
}

TEST_F(FramerDrawTest, GeometryModeFourDrawsEveryPathWithLabelledKeys) {
    copyBundledFont(data.path());
    startEngine();
    twoKeys(0, -20, 20, 0);     // an object's path, green, through the centre row
    twoKeys(-1, -20, 20, -10);  // the camera's path, yellow, 173 pixels lower
    frameAt(10);
    EXPECT_FALSE(lineAt(600, 400, 0, 255, 0)) << "no overlay in mode 0";
    EXPECT_EQ(whitePixels(240, 150, 560, 560), 0);
    send(*e, kindScene, "geometry", {4});
    frameAt(20);
    EXPECT_TRUE(lineAt(600, 400, 0, 255, 0)) << "the object's path";
    EXPECT_TRUE(lineAt(600, 227, 255, 255, 0)) << "the camera's path";
    EXPECT_GT(whitePixels(240, 150, 560, 560), 20) << "white labels at the first keys";
    EXPECT_EQ(e->cameraTranslation.x, 0) << "an animator that was not started moves nothing";
}

TEST_F(FramerDrawTest, PathLabelsStandUprightWithTheirTopLeftCornerAtTheirKeys) {
    writeBlockFont(data.path());  // every glyph white above, dark below
    startEngine();
    send(*e, kindScene, "color", {0, 0, 0.4f});
    twoKeys(0, -20, 20, 0);     // first key at pixel (254, 400)
    twoKeys(-1, -20, 20, -10);  // first key at pixel (254, 227)
    send(*e, kindScene, "geometry", {4});
    frameAt(10);
    // A glyph is 16 texels at scale 0.2, 3.2 units: 55 pixels at distance 40. The labels run
    // right and down from their keys: white for 27 pixels, then dark.
    for (const int keyY : {400, 227}) {
        SCOPED_TRACE(keyY);
        EXPECT_TRUE(isColour(264, keyY - 10, 255, 255, 255)) << "the glyphs' top half, below the key";
        EXPECT_TRUE(isColour(700, keyY - 10, 255, 255, 255)) << "further along the label";
        EXPECT_TRUE(isColour(264, keyY - 45, 0, 0, 102)) << "their bottom half adds nothing to the sky";
        EXPECT_TRUE(isColour(264, keyY + 10, 0, 0, 102)) << "nothing above the key";
        EXPECT_TRUE(isColour(244, keyY - 10, 0, 0, 102)) << "nothing left of it";
    }
}
