// Bakes of small scenes for real: the sample views and their averages, the painted light
// maps, and the files a destroyed baker writes and the next run loads.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bake/radio.h"
#include "bake/sample_views.h"
#include "command_helper.h"
#include "file_size_limit.h"
#include "core/clock.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "resources/image.h"
#include "resources/png_writer.h"
#include "scene/mesh_builders.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindObject = 1, kindRadio = 10;

// A square of side 2 * half in the z = 0 plane, facing +z, as cells x cells pairs of triangles.
std::string gridObj(int cells, float half) {
    std::string text;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            text += "v " + std::to_string(-half + 2 * half * x / cells) + " " + std::to_string(-half + 2 * half * y / cells) + " 0\n";
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * (cells + 1) + x + 1, b = a + 1, c = a + cells + 2, d = a + cells + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
            text += "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
        }
    return text;
}

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BakeTest : public EngineTest {
protected:
    void SetUp() override {
        clock::useFixedStep(20);
        data.write("quad.obj", gridObj(4, 40));
        data.write("square.obj", gridObj(1, 1));
        data.write("tri.obj", "v -20 -20 0\nv 20 -20 0\nv 0 20 0\nf 1 2 3\n");
    }
    void start(bool lambert) {
        if (lambert)
            std::filesystem::copy(std::string(TEST_SOURCE_DIR) + "/../examples/baking/lambert.png",
                                  data.path() + "lambert.png");
        startEngine();
    }
    void writeImage(const char *name, uint8_t grey) {
        const Image image{std::vector<uint8_t>(64 * 64 * 3, grey), 64, 64, 3};
        FILE *file = std::fopen((data.path() + name + ".png").c_str(), "wb");
        ASSERT_TRUE(file && writePng(file, image, 1));
        std::fclose(file);
    }
    // Loads an object at script position (x, y, z), white, active; lit when asked.
    int place(const char *name, float x, float y, float z, bool lit, float scale = 1) {
        const int slot = send(*e, kindLoad, name).result;
        if (scale != 1) object(slot, "scale", {scale});
        object(slot, "position", {x, y, z});
        object(slot, "diffuse", {1, 1, 1});
        object(slot, "lighted", {lit ? 1.0f : 0.0f});
        object(slot, "active", {1});
        return slot;
    }
    void object(int slot, const char *name, std::initializer_list<float> a) {
        float args[5] = {float(slot)};
        int i = 1;
        for (float v : a) args[i++] = v;
        int32_t result;
        dispatch(*e, kindObject, name, args, result);
    }
    void radio(const char *name, std::initializer_list<float> a = {}) { send(*e, kindRadio, name, a); }
    cRadio &baker() { return *e->baker; }
    const uint8_t *lightMapPixel(int number, int x, int y) {
        return &baker().lightMapBuffers[number][(size_t(y) * baker().bakedSize + x) * 3];
    }

    // The lit quad of 4 x 4 cells (80 units wide, script z 100) and, 15 units in front of its
    // left half, an unlit white square of side 20 facing it.
    void quadFacingALamp(const char *quadName) {
        place(quadName, 0, 0, 100, true);
        const int lamp = place("square", -20, 0, 85, false, 10);
        object(lamp, "rotation", {0, 180, 0});
    }
    std::vector<uint8_t> frame() {
        runFrames(1);
        std::vector<uint8_t> pixels(size_t(e->windowWidth) * e->windowHeight * 4);
        glFinish();
        glReadBuffer(e->presentedFrameBuffer);
        glReadPixels(0, 0, e->windowWidth, e->windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glReadBuffer(GL_BACK);
        return pixels;
    }
};

uint8_t red(const std::vector<uint8_t> &frame, int width, int x, int y) { return frame[(size_t(y) * width + x) * 4]; }

}  // namespace

TEST_F(BakeTest, ATriangleOfDepthTwoTakesFifteenViewsEndingAtTheLastMidpoint) {
    start(false);
    const int slot = place("tri", 0, 0, 100, true);
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    radio("polydiv", {2});
    radio("calc");
    EXPECT_EQ(baker().viewsRendered, 15);
    // The last view looks from the midpoint of corners 0 and 2, towards the normal's target.
    EXPECT_FLOAT_EQ(e->cameraTranslation.x, -10);
    EXPECT_FLOAT_EQ(e->cameraTranslation.y, 0);
    EXPECT_FLOAT_EQ(e->cameraTranslation.z, -100);
    EXPECT_FLOAT_EQ(e->cameraRotation.z, 100000 - 100);
    EXPECT_FALSE(e->table.objects.at(slot)->cullTest);

    for (const float depth : {0.0f, -2.0f}) {
        radio("polydiv", {depth});
        const int64_t before = baker().viewsRendered;
        radio("calc");
        EXPECT_EQ(baker().viewsRendered - before, 3) << "depth " << depth << " samples the corners only";
    }
}

TEST_F(BakeTest, ViewsOfAUniformColourAverageToItWithTheLitPowerRule) {
    start(false);  // no Lambert image: the views are averaged without weighting
    place("tri", 0, 0, 100, true);
    struct Case {
        uint8_t colour[3];
        float darkLevel, litPower, lightMapSize, viewSize;
        uint8_t expected[3];
        int x, y;  // a light-map pixel inside the triangle
    } cases[] = {
        {{20, 40, 60}, 1, 4, 256, 64, {80, 160, 240}, 30, 90},
        {{1, 0, 0}, 1, 4, 256, 64, {1, 0, 0}, 30, 90},
        {{40, 10, 0}, 50, 2, 64, 16, {40, 10, 0}, 5, 20},
        {{60, 10, 0}, 50, 2, 64, 16, {120, 20, 0}, 5, 20},
        // A light map taller than the window is painted in pieces; a view larger than the
        // window is made as large as the window allows.
        {{30, 20, 10}, 1, 4, 2048, 5000, {120, 80, 40}, 10, 1000},
    };
    for (const Case &c : cases) {
        send(*e, kindScene, "color", {c.colour[0] / 255.0f, c.colour[1] / 255.0f, c.colour[2] / 255.0f});
        send(*e, kindNew, "cRadio");
        radio("savemode", {0});
        radio("darklevel", {c.darkLevel});
        radio("litpower", {c.litPower});
        radio("lmsize", {c.lightMapSize});
        radio("scrsize", {c.viewSize});
        radio("calc");
        const uint8_t *pixel = lightMapPixel(1, c.x, c.y);
        EXPECT_EQ(pixel[0], c.expected[0]) << int(c.colour[0]);
        EXPECT_EQ(pixel[1], c.expected[1]) << int(c.colour[1]);
        EXPECT_EQ(pixel[2], c.expected[2]) << int(c.colour[2]);
        EXPECT_EQ(lightMapPixel(1, c.x + 2, 1)[0], c.colour[0]) << "outside the triangle: the clear colour";
    }
}

TEST_F(BakeTest, TheLambertOverlayDarkensTheRimOfEveryView) {
    start(true);
    send(*e, kindScene, "color", {1, 1, 1});
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    ASSERT_NE(baker().lambertImage, 0);
    ViewBatch batch = makeViewBatch(*e, 64, 0);
    uint8_t colour[3];
    baker().litPower = 1;
    addSampleView(*e, baker(), batch, {{0, 0, 0}, {0, 0, -1000}, 120, colour});
    renderSampleViews(*e, baker(), batch);
    const auto tile = [&](int x, int y) { return batch.pixels[(size_t(y) * 64 + x) * 3]; };
    EXPECT_GT(tile(32, 32), 240) << "the centre keeps its light";
    EXPECT_NEAR(tile(32 + 16, 32), 180, 12) << "half way out: cos 45 degrees";
    EXPECT_LT(tile(63, 32), 12) << "the rim";
    EXPECT_EQ(tile(0, 0), 0) << "outside the disc";
    EXPECT_NEAR(colour[0], 255 * (1 - 2 / 3.14159265), 4) << "the mean weight over the square";
}

TEST_F(BakeTest, ViewsReadBackTogetherAverageAsViewsReadBackOneAtATime) {
    start(true);
    place("quad", 0, 0, 100, true);
    // Coloured squares around the quad's view: a flat quad never sees itself, so a second
    // bake sees what the first one did.
    const float squares[][6] = {{-30, 10, 90, 1, 0, 0}, {20, -20, 80, 0, 1, 0}, {35, 35, 70, 0.3f, 0.5f, 1}, {0, 0, 40, 1, 1, 0}};
    for (const auto &s : squares) {
        const int slot = place("square", s[0], s[1], s[2], false, 6);
        object(slot, "rotation", {0, 180, 0});
        object(slot, "diffuse", {s[3], s[4], s[5]});
    }
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    radio("polydiv", {2});
    radio("lmsize", {64});
    baker().viewsPerReadBack = 1;
    radio("calc");
    EXPECT_EQ(baker().readBacks, baker().viewsRendered);
    const std::vector<uint8_t> alone(lightMapPixel(1, 0, 0), lightMapPixel(1, 0, 0) + 64 * 64 * 3);
    baker().viewsPerReadBack = 0;
    radio("calc");
    const int64_t views = baker().viewsRendered / 2;
    EXPECT_EQ(views, 32 * 15);
    EXPECT_EQ(baker().readBacks - views, (views + 215) / 216) << "18 x 12 views of 64 pixels fit the window";
    const std::vector<uint8_t> together(lightMapPixel(1, 0, 0), lightMapPixel(1, 0, 0) + 64 * 64 * 3);
    EXPECT_TRUE(alone == together) << "the same light map";
    EXPECT_GT(*std::max_element(together.begin(), together.end()), 100) << "the squares were seen";
}

TEST_F(BakeTest, ALitQuadIsBrightWhereItFacesTheLampAndTheNextRunDrawsTheSame) {
    start(true);
    quadFacingALamp("Quad");
    send(*e, kindNew, "cRadio");
    radio("calc");
    EXPECT_EQ(send(*e, kindDelete, "cRadio").result, 1);
    const std::vector<std::string> written = folderEntries(data.path());
    EXPECT_TRUE(std::count(written.begin(), written.end(), "Quad.gfx")) << "the engine mesh file";
    EXPECT_TRUE(std::count(written.begin(), written.end(), "Quad_00_lite.png")) << "the light map";
    const std::vector<uint8_t> baked = frame();
    const int width = e->windowWidth;
    // The quad spans x 323..877 on the screen; the lamp, its back to the camera, x 355..519.
    EXPECT_GT(red(baked, width, 461, 400), 150) << "facing the lamp";
    EXPECT_LT(red(baked, width, 840, 400), 10) << "far from it";

    // A fresh run loads the engine mesh file and its light map (named in another case).
    shutdown();
    startEngine();
    quadFacingALamp("Quad");
    const std::vector<uint8_t> loaded = frame();
    int differing = 0;
    for (size_t i = 0; i < baked.size(); ++i) differing += std::abs(baked[i] - loaded[i]) > 2;
    EXPECT_EQ(differing, 0) << "the same frame";
    EXPECT_EQ(e->table.objects.at(0)->groups[0].faceSets[0].lightMapCorners.size(), 32u * 12);
}

TEST_F(BakeTest, AFailedWriteKeepsTheOldFileSaysSoAndTheOtherFilesAreWritten) {
    data.write("Quad.gfx", "old mesh");
    data.write("Quad_00_lite.png", "old light map");
    start(false);
    quadFacingALamp("Quad");
    send(*e, kindNew, "cRadio");
    radio("calc");
    std::string message;
    {
        // A full disk: no file may grow past 1000 bytes (the messages fit, the new files do not).
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.set);
        ::testing::internal::CaptureStderr();
        send(*e, kindDelete, "cRadio");
        message = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(data.read("Quad.gfx"), "old mesh");
    EXPECT_EQ(data.read("Quad_00_lite.png"), "old light map");
    EXPECT_NE(message.find(data.path() + "Quad.gfx"), std::string::npos) << message;
    EXPECT_NE(message.find(data.path() + "Quad_00_lite.png"), std::string::npos) << message;
    const std::vector<std::string> expected = {"Quad.gfx", "Quad_00_lite.png", "quad.obj", "square.obj", "tri.obj"};
    EXPECT_EQ(folderEntries(data.path()), expected) << "no unfinished file is left";

    // A light map that cannot take its place: the mesh file is written all the same.
    std::filesystem::remove(data.path() + "Quad_00_lite.png");
    std::filesystem::create_directory(data.path() + "Quad_00_lite.png");
    send(*e, kindNew, "cRadio");
    radio("lmsize", {64});
    radio("calc");
    ::testing::internal::CaptureStderr();
    send(*e, kindDelete, "cRadio");
    const std::string refused = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find(data.path() + "Quad_00_lite.png"), std::string::npos) << refused;
    EXPECT_NE(data.read("Quad.gfx"), "old mesh");
    EXPECT_TRUE(std::filesystem::is_directory(data.path() + "Quad_00_lite.png"));

    // A data folder that cannot be written (root writes anywhere: only for other users).
    if (geteuid() != 0) {
        const std::string mesh = data.read("Quad.gfx");
        send(*e, kindNew, "cRadio");
        radio("lmsize", {64});
        radio("calc");
        std::filesystem::permissions(data.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        ::testing::internal::CaptureStderr();
        send(*e, kindDelete, "cRadio");
        const std::string denied = ::testing::internal::GetCapturedStderr();
        std::filesystem::permissions(data.path(), std::filesystem::perms::owner_all);
        EXPECT_EQ(data.read("Quad.gfx"), mesh);
        EXPECT_NE(denied.find("Permission denied"), std::string::npos) << denied;
    }
}

TEST_F(BakeTest, LightMapAndViewSizesBelowOneBakeAtOnePixel) {
    start(false);
    send(*e, kindScene, "color", {20 / 255.0f, 40 / 255.0f, 60 / 255.0f});
    place("tri", 0, 0, 100, true);
    const float sizes[][2] = {{0, 64}, {-5, 64}, {16, 0}, {16, -3}};
    for (const auto &s : sizes) {
        send(*e, kindNew, "cRadio");
        radio("savemode", {0});
        radio("lmsize", {s[0]});
        radio("scrsize", {s[1]});
        radio("calc");
        EXPECT_EQ(baker().bakedSize, s[0] < 1 ? 1 : 16) << s[0];
        EXPECT_EQ(baker().viewsRendered, 3) << s[1];
        if (s[1] < 1) EXPECT_EQ(lightMapPixel(1, 2, 5)[2], 240) << "one-pixel views of the clear colour";
    }
}

TEST_F(BakeTest, ManyFaceSetsEmptyOnesAndAFullTextureTableBakeWithoutHarm) {
    data.write("nothing.gfx", "no mesh");
    for (const char *name : {"t1", "t2", "t3", "t4"}) writeImage(name, 9);
    start(false);
    for (const char *name : {"t1", "t2", "t3", "t4"}) send(*e, kindLoad, name);
    // Entry 0 means "no texture" and is never used.
    const int freeEntries = int(std::count_if(e->textures.begin() + 1, e->textures.end(), [](const auto &t) { return !t.loaded; }));
    ASSERT_LT(freeEntries, 254) << "fewer entries than light maps";
    send(*e, kindLoad, "nothing");  // an object without groups
    cObject &many = *e->table.objects.at(e->table.objects.create(*e));
    MeshGroup first = makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {});  // an empty face set
    first.faceSets.push_back(makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}).faceSets[0]);
    completeGroup(first);
    addGroup(many, std::move(first));
    for (int g = 1; g < 256; ++g) addGroup(many, makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    computeNormals(many);
    createBuffers(many);
    for (cObject *o : {e->table.objects.at(0), &many}) {
        o->unlit = false;
        o->active = true;
    }
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    radio("lmsize", {16});
    radio("calc");
    EXPECT_EQ(baker().viewsRendered, 253 * 3) << "light maps 2 .. 254 hold a triangle each";
    EXPECT_EQ(many.groups[252].faceSets[0].bakeNumber, 254);
    EXPECT_EQ(many.groups[253].faceSets[0].bakeNumber, 0) << "the 255th face set takes no part";
    EXPECT_EQ(many.groups[253].faceSets[0].lightMapCorners.size(), 0u);
    int textured = 0;
    for (const MeshGroup &group : many.groups) textured += group.faceSets.back().baseTexture != 0;
    EXPECT_EQ(textured, freeEntries - 1) << "the last light maps found the texture table full (light map 1 took one)";
    send(*e, kindDelete, "cRadio");
    EXPECT_EQ(many.groups[0].faceSets[1].bakeNumber, 0);
}
