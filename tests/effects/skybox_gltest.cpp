// The sky box drawn for real: each face along its axis and the right way round, a camera that
// moves without turning, objects drawn over it, and texture sets that are incomplete or partly
// loaded before.
#include <algorithm>
#include <cstdio>
#include <string>

#include "command_helper.h"
#include "effects/skybox.h"
#include "gl_fixture.h"
#include "resources/png_writer.h"
#include "resources/test_images.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t skyboxKind = 7;
constexpr const char *faceNames[6] = {"_top", "_bottom", "_left", "_right", "_back", "_front"};

struct Rgb {
    uint8_t r, g, b;
};

// The six faces' colours, each face a different size.
constexpr Rgb faceColours[6] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}, {0, 250, 250}, {250, 0, 250}};
constexpr int faceSides[6] = {64, 128, 64, 256, 128, 64};

// A square image of four quarters: quarters[0] top left, [1] top right, [2] bottom left,
// [3] bottom right, as an image viewer shows it.
void writeQuartersPng(const std::string &path, int side, const Rgb (&quarters)[4]) {
    Image image;
    image.width = image.height = side;
    image.channels = 3;
    // The pixels run from the bottom row up.
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) {
            const Rgb colour = quarters[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
            image.pixels.insert(image.pixels.end(), {colour.r, colour.g, colour.b});
        }
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(writePng(file, image, 1));
    std::fclose(file);
}

void writeSolidPng(const std::string &path, int side, Rgb colour) { writeQuartersPng(path, side, {colour, colour, colour, colour}); }

// Writes the set "sky" except the faces listed as missing (indices into faceNames).
void writeSky(const TempFolder &data, std::initializer_list<int> missing = {}) {
    for (int k = 0; k < 6; ++k)
        if (std::find(missing.begin(), missing.end(), k) == missing.end())
            writeSolidPng(data.path() + "sky" + faceNames[k] + ".png", faceSides[k], faceColours[k]);
}

class SkyboxTest : public EngineTest {
protected:
    // Starts the engine with the font in texture entry 0, as in a real run, a clear colour of
    // (51, 102, 153) and an active sky box.
    void startWithSkybox() {
        copyBundledFont(data.path());
        startEngine();
        send(*e, kindScene, "color", {0.2f, 0.4f, 0.6f});
        ASSERT_EQ(send(*e, kindNew, "cSkybox", {-1}).result, 1);
        send(*e, skyboxKind, "active", {1});
    }
    // The colour at the centre of the next frame, seen with the camera turned by (x, y, 0).
    Rgb centreLookingAt(float x, float y) {
        e->cameraRotation = {x, y, 0};
        return probe(e->windowWidth / 2, e->windowHeight / 2);
    }
    Rgb probe(int x, int y) {
        runFrames(1);
        const auto pixel = presentedPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }
};

void expectColour(Rgb actual, Rgb expected, const std::string &what) {
    EXPECT_TRUE(actual.r == expected.r && actual.g == expected.g && actual.b == expected.b)
        << what << ": " << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << " instead of "
        << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b);
}

constexpr Rgb clearColour{51, 102, 153};

}  // namespace

TEST_F(SkyboxTest, EachAxisShowsItsFace) {
    writeSky(data);
    writeSolidPng(data.path() + "filler.png", 64, {1, 2, 3});
    startWithSkybox();
    // The front face loaded earlier and another texture after it: the set is not consecutive.
    send(*e, kindLoad, "sky_front");
    send(*e, kindLoad, "filler");
    const Sent set = send(*e, skyboxKind, "sky");
    EXPECT_TRUE(set.recognised);
    EXPECT_EQ(set.result, 0);

    struct Row {
        const char *face;
        float x, y;
        int k;
    };
    const Row rows[] = {{"front", 0, 0, 5}, {"right", 0, 90, 3}, {"back", 0, 180, 4},
                        {"left", 0, -90, 2}, {"bottom", 90, 0, 1}, {"top", -90, 0, 0}};
    for (const Row &row : rows) expectColour(centreLookingAt(row.x, row.y), faceColours[row.k], row.face);
}

TEST_F(SkyboxTest, EachFaceIsSeenFromInsideTheRightWayRound) {
    constexpr Rgb quarters[4] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 0}};
    for (const char *face : faceNames) writeQuartersPng(data.path() + "sky" + face + ".png", 64, quarters);
    startWithSkybox();
    send(*e, skyboxKind, "sky");
    // Each face fills the window seen straight on (it spans 90 degrees both ways). The sides
    // are seen upright from the front's height; the top from the front turned up, its top edge
    // toward the back; the bottom turned down, its top edge toward the front.
    struct Row {
        const char *face;
        float x, y;
    };
    const Row rows[] = {{"front", 0, 0}, {"right", 0, 90}, {"back", 0, 180}, {"left", 0, -90}, {"bottom", 90, 0}, {"top", -90, 0}};
    // Probes left and right of the centre, above and below it (y from the bottom).
    const int probes[4][2] = {{450, 550}, {750, 550}, {450, 250}, {750, 250}};
    for (const Row &row : rows) {
        e->cameraRotation = {row.x, row.y, 0};
        runFrames(1);
        for (int q = 0; q < 4; ++q) {
            const auto pixel = presentedPixel(probes[q][0], probes[q][1]);
            expectColour({pixel[0], pixel[1], pixel[2]}, quarters[q], std::string(row.face) + ", quarter " + std::to_string(q));
        }
    }
}

TEST_F(SkyboxTest, ACameraThatOnlyMovesSeesTheSameSky) {
    writeSky(data);
    startWithSkybox();
    send(*e, skyboxKind, "sky");
    e->cameraRotation = {10, 30, 0};  // corners and edges of the cube in view
    const int w = e->windowWidth, h = e->windowHeight;
    const int probes[][2] = {{w / 2, h / 2}, {5, 5}, {w - 5, 5}, {5, h - 5}, {w - 5, h - 5}, {w / 4, h / 3}};
    Rgb before[6];
    for (int i = 0; i < 6; ++i) before[i] = probe(probes[i][0], probes[i][1]);
    e->cameraTranslation = {-3000, 1500, 2500};
    for (int i = 0; i < 6; ++i)
        expectColour(probe(probes[i][0], probes[i][1]), before[i], "probe " + std::to_string(i));
}

TEST_F(SkyboxTest, ObjectsAreDrawnOverTheSky) {
    writeSky(data);
    // A black square facing the eye 100 units ahead.
    data.write("square.obj", "v -50 -50 -100\nv 50 -50 -100\nv 50 50 -100\nv -50 50 -100\nf 1 2 3\nf 1 3 4\n");
    startWithSkybox();
    send(*e, skyboxKind, "sky");
    send(*e, skyboxKind, "size", {20});  // the cube's faces 10 units away, nearer than the square
    const Sent square = send(*e, kindLoad, "square");
    send(*e, 1, "active", {float(square.result), 1});
    expectColour(centreLookingAt(0, 0), {0, 0, 0}, "the square over the nearer front face");
    expectColour(probe(5, 5), faceColours[5], "the front face beside it");
}

TEST_F(SkyboxTest, IncompleteSets) {
    writeSky(data, {4});  // no "_back"
    for (int k = 1; k < 6; ++k) writeSolidPng(data.path() + "clouds" + faceNames[k] + ".png", 64, {255, 255, 255});
    startWithSkybox();
    EXPECT_TRUE(send(*e, skyboxKind, "sky").recognised);
    expectColour(centreLookingAt(0, 180), clearColour, "the missing back face is not drawn");
    expectColour(centreLookingAt(0, 0), faceColours[5], "the others are");

    EXPECT_FALSE(send(*e, skyboxKind, "clouds").recognised) << "a set whose \"_top\" does not load";
    EXPECT_EQ(e->table.skybox.instance->firstFaceTexture, 0);
    expectColour(centreLookingAt(0, 0), clearColour, "leaves the sky box without faces");
}
