// Bakes of small scenes for real: the sample views and their averages, the painted light
// maps, and the files a destroyed baker writes and the next run loads.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bake/bake_progress.h"
#include "bake/light_map_paint.h"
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
#include "scene/mesh_file.h"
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

// A closed room, 100 wide, deep and high, its floor at y = 0: six faces looking inwards, each
// a group of 2 x 2 cells; with texture coordinates 0..1 across every face when asked.
std::string roomObj(bool texCoords) {
    struct Face {
        const char *name;
        float origin[3], u[3], v[3];  // u x v points into the room
    } faces[] = {
        {"floor", {-50, 0, -50}, {0, 0, 100}, {100, 0, 0}},   {"ceiling", {-50, 100, -50}, {100, 0, 0}, {0, 0, 100}},
        {"left", {-50, 0, -50}, {0, 100, 0}, {0, 0, 100}},    {"right", {50, 0, -50}, {0, 0, 100}, {0, 100, 0}},
        {"back", {-50, 0, -50}, {100, 0, 0}, {0, 100, 0}},    {"front", {-50, 0, 50}, {0, 100, 0}, {100, 0, 0}},
    };
    std::string text;
    int first = 1;
    for (const Face &f : faces) {
        text += std::string("g ") + f.name + "\n";
        for (int b = 0; b <= 2; ++b)
            for (int a = 0; a <= 2; ++a) {
                text += "v";
                for (int k = 0; k < 3; ++k) text += " " + std::to_string(f.origin[k] + f.u[k] * a / 2 + f.v[k] * b / 2);
                text += "\n";
                if (texCoords) text += "vt " + std::to_string(a / 2.0) + " " + std::to_string(b / 2.0) + "\n";
            }
        const auto corner = [&](int a, int b) {
            const std::string n = std::to_string(first + b * 3 + a);
            return " " + n + (texCoords ? "/" + n : "");
        };
        for (int b = 0; b < 2; ++b)
            for (int a = 0; a < 2; ++a) {
                text += "f" + corner(a, b) + corner(a + 1, b) + corner(a + 1, b + 1) + "\n";
                text += "f" + corner(a, b) + corner(a + 1, b + 1) + corner(a, b + 1) + "\n";
            }
        first += 9;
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
        data.write("room.obj", roomObj(false));
        data.write("roomuv.obj", roomObj(true));
    }
    void quadAmongSquares();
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
    // A pixel of light map `number` of the last bake, y from the bottom.
    const uint8_t *lightMapPixel(int number, int x, int y) {
        EXPECT_TRUE(decodeLightMap(baker().lightMapFiles[number], lightMap));
        return &lightMap.pixels[(size_t(y) * lightMap.width + x) * 3];
    }
    Image lightMap;

    // The lit quad of 4 x 4 cells (80 units wide, script z 100) and, 15 units in front of its
    // left half, an unlit white square of side 20 facing it.
    void quadFacingALamp(const char *quadName) {
        place(quadName, 0, 0, 100, true);
        const int lamp = place("square", -20, 0, 85, false, 10);
        object(lamp, "rotation", {0, 180, 0});
    }
    // RGB of level 0 of a texture, bottom row first.
    std::vector<uint8_t> texturePixels(int16_t index) {
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, e->textures[index].glName);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<uint8_t> pixels(size_t(width) * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    uint8_t brightest(int16_t texture) {
        const std::vector<uint8_t> pixels = texturePixels(texture);
        return pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
    }
    std::vector<uint8_t> frame() {
        runFrames(1);
        return presentedFrame();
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
        EXPECT_EQ(lightMapPixel(1, c.x + 20, 1)[0], c.colour[0]) << "beyond the triangle and its padding: the clear colour";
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

// A quad to bake with coloured squares around its view: a flat quad never sees itself, so a
// second bake sees what the first one did.
void BakeTest::quadAmongSquares() {
    start(true);
    place("quad", 0, 0, 100, true);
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
}

TEST_F(BakeTest, ViewsReadBackTogetherAverageAsViewsReadBackOneAtATime) {
    quadAmongSquares();
    baker().viewsPerReadBack = 1;
    radio("calc");
    EXPECT_EQ(baker().readBacks, baker().viewsRendered);
    const uint8_t *first = lightMapPixel(1, 0, 0);
    const std::vector<uint8_t> alone(first, first + 64 * 64 * 3);
    baker().viewsPerReadBack = 0;
    radio("calc");
    const int64_t views = baker().viewsRendered / 2;
    EXPECT_EQ(views, 32 * 15);
    EXPECT_EQ(baker().readBacks - views, (views + 15) / 16) << "4 x 4 views of 64 pixels fill a square of 256";
    const uint8_t *second = lightMapPixel(1, 0, 0);
    const std::vector<uint8_t> together(second, second + 64 * 64 * 3);
    EXPECT_TRUE(alone == together) << "the same light map";
    EXPECT_GT(*std::max_element(together.begin(), together.end()), 100) << "the squares were seen";
}

// Drawn into a framebuffer object, the views need no multisampled back buffer; a batch
// whose last row is short reads back as a full one. In the back buffer, a batch fills the
// window's width.
TEST_F(BakeTest, ViewsDrawnOffscreenAverageAsViewsDrawnInTheBackBuffer) {
    quadAmongSquares();
    ASSERT_TRUE(e->framebufferObjects) << "the driver offers framebuffer objects";
    baker().viewsPerReadBack = 6;  // off-screen rows of 4 and 2 views
    std::vector<uint8_t> maps[2];
    for (const bool framebuffers : {false, true}) {
        e->framebufferObjects = framebuffers;
        const int64_t readBacks = baker().readBacks, views = baker().viewsRendered;
        radio("calc");
        EXPECT_EQ(baker().readBacks - readBacks, (baker().viewsRendered - views + 5) / 6);
        const uint8_t *first = lightMapPixel(1, 0, 0);
        maps[framebuffers].assign(first, first + 64 * 64 * 3);
    }
    int differing = 0;
    for (size_t i = 0; i < maps[0].size(); ++i) differing += std::abs(maps[0][i] - maps[1][i]) > 1;
    EXPECT_EQ(differing, 0);
    EXPECT_GT(*std::max_element(maps[1].begin(), maps[1].end()), 100) << "the squares were seen";
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0) << "the window draws again";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(BakeTest, ALitQuadIsBrightWhereItFacesTheLampAndTheNextRunDrawsTheSame) {
    start(true);
    quadFacingALamp("Quad");
    send(*e, kindNew, "cRadio");
    radio("calc");
    EXPECT_EQ(send(*e, kindDelete, "cRadio").result, 1);
    const std::vector<std::string> written = folderEntries(data.path());
    EXPECT_TRUE(std::count(written.begin(), written.end(), "Quad.gfx")) << "the engine mesh file";
    EXPECT_TRUE(std::count(written.begin(), written.end(), "Quad_0_0_lite.png")) << "the light map";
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

TEST_F(BakeTest, TheFilesOfABakeAreWrittenAllOrNoneAndAFailureSaysSo) {
    data.write("Quad.gfx", "old mesh");
    data.write("Quad_0_0_lite.png", "old light map");
    const std::vector<std::string> before = {"Quad.gfx", "Quad_0_0_lite.png", "quad.obj", "room.obj", "roomuv.obj", "square.obj", "tri.obj"};
    start(false);
    quadFacingALamp("Quad");
    send(*e, kindNew, "cRadio");
    radio("lmsize", {16});
    radio("calc");
    ASSERT_LT(baker().lightMapFiles[1].size(), 900u) << "the light map keeps to the limit below";
    std::string message;
    {
        // A full disk: no file may grow past 1000 bytes. The messages and the light map fit,
        // the mesh file (32 triangles) does not.
        const FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.set);
        ::testing::internal::CaptureStderr();
        send(*e, kindDelete, "cRadio");
        message = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(data.read("Quad.gfx") == "old mesh");
    EXPECT_TRUE(data.read("Quad_0_0_lite.png") == "old light map") << "written, but not put in place";
    EXPECT_NE(message.find(data.path() + "Quad.gfx: not written (File too large)"), std::string::npos) << message;
    EXPECT_NE(message.find("no file of the bake was written, every old one is kept"), std::string::npos) << message;
    EXPECT_EQ(folderEntries(data.path()), before) << "no unfinished file is left";

    // A light map that cannot take its place: the mesh file is not written either.
    std::filesystem::remove(data.path() + "Quad_0_0_lite.png");
    std::filesystem::create_directory(data.path() + "Quad_0_0_lite.png");
    send(*e, kindNew, "cRadio");
    radio("lmsize", {64});
    radio("calc");
    ::testing::internal::CaptureStderr();
    send(*e, kindDelete, "cRadio");
    const std::string refused = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find(data.path() + "Quad_0_0_lite.png"), std::string::npos) << refused;
    EXPECT_TRUE(data.read("Quad.gfx") == "old mesh");
    EXPECT_TRUE(std::filesystem::is_directory(data.path() + "Quad_0_0_lite.png"));
    EXPECT_EQ(folderEntries(data.path()), before) << "no unfinished file is left";
    std::filesystem::remove(data.path() + "Quad_0_0_lite.png");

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

TEST_F(BakeTest, EveryFaceSetBakesIntoALightMapOfItsOwnName) {
    start(false);
    // Group 1 holds face sets 0..12 and group 11 face sets 0..2: with the numbers run
    // together, group 1 set 12 and group 11 set 2 would share one file.
    cObject &sets = *e->table.objects.at(e->table.objects.create(*e));
    sets.name = "Sets";
    for (size_t g = 0; g < 12; ++g) {
        MeshGroup group = makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
        const size_t faceSets = g == 1 ? 13 : g == 11 ? 3 : 1;
        while (group.faceSets.size() < faceSets) group.faceSets.push_back(group.faceSets[0]);
        addGroup(sets, std::move(group));
    }
    computeNormals(sets);
    createBuffers(sets);
    sets.unlit = false;
    sets.active = true;
    send(*e, kindNew, "cRadio");
    radio("lmsize", {16});
    radio("calc");
    send(*e, kindDelete, "cRadio");
    for (const char *name : {"Sets_1_12_lite.png", "Sets_11_2_lite.png", "Sets_0_0_lite.png"})
        EXPECT_TRUE(std::filesystem::exists(data.path() + name)) << name;

    // The next run finds each face set's own light map.
    shutdown();
    startEngine();
    cObject &loaded = *e->table.objects.at(send(*e, kindLoad, "Sets").result);
    ASSERT_EQ(loaded.groups.size(), 12u);
    const int16_t a = loaded.groups[1].faceSets[12].lightMap, b = loaded.groups[11].faceSets[2].lightMap;
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
}

TEST_F(BakeTest, AMeshFileWrittenBeforeFindsItsLightMapsUnderTheOldNames) {
    // Written before light-map names had a separator: Old.gfx with corners and Old_00_lite.png.
    writeImage("Old_00_lite", 200);
    start(false);
    cObject &old = *e->table.objects.at(e->table.objects.create(*e));
    old.name = "Old";
    addGroup(old, makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    old.groups[0].faceSets[0].lightMapCorners.assign(12, 1);
    computeNormals(old);
    std::string path = data.path() + "Old.gfx";
    ASSERT_TRUE(writeMeshFile(old, path));

    const cObject &loaded = *e->table.objects.at(send(*e, kindLoad, "Old").result);
    ASSERT_EQ(loaded.groups.size(), 1u);
    const int16_t lightMap = loaded.groups[0].faceSets[0].lightMap;
    ASSERT_NE(lightMap, 0);
    EXPECT_EQ(e->textures[lightMap].width, 64) << "the old file's image";
}

TEST_F(BakeTest, TwoObjectsOfOneMeshFileKeepTheirOwnLightAfterTheReload) {
    start(true);
    // The first quad faces the lamp; the second, loaded from the same file, faces nothing.
    const auto build = [&] {
        quadFacingALamp("Quad");
        place("Quad", 200, 0, 100, true);
    };
    build();
    send(*e, kindNew, "cRadio");
    radio("calc");
    send(*e, kindDelete, "cRadio");
    const std::vector<std::string> written = folderEntries(data.path());
    for (const char *name : {"Quad.gfx", "Quad_0_0_lite.png", "Quad@1.gfx", "Quad@1_0_0_lite.png"})
        EXPECT_TRUE(std::count(written.begin(), written.end(), name)) << name;

    shutdown();
    startEngine();
    build();
    const int16_t lit = e->table.objects.at(0)->groups[0].faceSets[0].lightMap;
    const int16_t dark = e->table.objects.at(2)->groups[0].faceSets[0].lightMap;
    ASSERT_NE(lit, 0);
    ASSERT_NE(dark, 0);
    EXPECT_GT(brightest(lit), 100) << "the light of the lamp";
    EXPECT_LT(brightest(dark), 10) << "no light";
}

TEST_F(BakeTest, BakingAgainAddsABounceWhateverTheMeshsTextureCoordinates) {
    start(false);
    std::vector<uint8_t> ceilings[2];
    for (const char *room : {"room", "roomuv"}) {
        // The lamp below the ceiling faces the floor: the ceiling sees only what the floor and
        // the walls throw back.
        const int slot = place(room, 0, 0, 0, true);
        const int lamp = place("square", 0, 95, 0, false, 40);
        object(lamp, "rotation", {90, 0, 0});
        send(*e, kindNew, "cRadio");
        radio("savemode", {0});
        radio("polydiv", {2});
        radio("lmsize", {64});
        const auto lightMap = [&](int group) { return e->table.objects.at(slot)->groups[group].faceSets[0].baseTexture; };
        radio("calc");
        const uint8_t floor = brightest(lightMap(0)), ceiling = brightest(lightMap(1));
        radio("calc");
        const uint8_t bounced = brightest(lightMap(1));
        EXPECT_GT(floor, 40) << room << ": the lamp lights the floor";
        EXPECT_LT(ceiling, 10) << room;
        EXPECT_GT(bounced, ceiling + 40) << room << ": the second bake sees the floor's light";
        ceilings[room == std::string("roomuv")] = texturePixels(lightMap(1));
        send(*e, kindDelete, "cRadio");
        send(*e, kindDelete, "cObject", {float(slot)});
        send(*e, kindDelete, "cObject", {float(lamp)});
    }
    EXPECT_TRUE(ceilings[0] == ceilings[1]) << "the same light maps with texture coordinates 0..1";
}

TEST_F(BakeTest, ABakeOverTheBudgetIsRefusedWithItsEstimateAndChangesNothing) {
    start(false);
    const int quad = place("quad", 0, 0, 100, true);  // 32 triangles
    const FaceSet &set = e->table.objects.at(quad)->groups[0].faceSets[0];
    const int16_t texture = set.baseTexture;
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    struct Case {
        float depth, lightMapSize;
        const char *says;
    } cases[] = {
        {8, 256, "light-map bake refused: it would take about 2097120 sample views of 64 x 64 pixels (at most 1000000)"},
        {1, 16384, "MiB of memory (at most 2048 MiB)"},
    };
    for (const Case &c : cases) {
        radio("polydiv", {c.depth});
        radio("lmsize", {c.lightMapSize});
        ::testing::internal::CaptureStderr();
        radio("calc");
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_EQ(baker().viewsRendered, 0);
        EXPECT_EQ(set.bakeNumber, 0) << "the face set keeps its roles";
        EXPECT_EQ(set.baseTexture, texture);
        EXPECT_TRUE(set.lightMapCorners.empty());
    }
}

TEST_F(BakeTest, LightMapsArePaddedSoThatNoSeamShowsAlongTheirTriangles) {
    start(false);
    // Every view sees the grey clear colour (30), which the lit power raises to 120 in the
    // light map; the texels around the triangles keep the clear colour unless padded.
    send(*e, kindScene, "color", {30 / 255.0f, 30 / 255.0f, 30 / 255.0f});
    const int quad = place("quad", 0, 0, 100, true);
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    radio("calc");
    send(*e, kindDelete, "cRadio");
    // Seen at a grazing angle, a screen pixel spans texels away from where its triangle's
    // corners lie: with multisampling the coordinates of a pixel on a triangle's edge come
    // from its centre beyond the edge, and the smaller mipmaps mix each texel with its
    // neighbours. The quad's near edge runs from x 145 to 1057 at y 320 (from the bottom),
    // its far edge from 400 to 800 at y 432.
    object(quad, "rotation", {-80, 0, 0});
    const std::vector<uint8_t> shown = frame();
    const int width = e->windowWidth;
    uint8_t darkest = 255;
    for (int y = 326; y <= 426; ++y) {
        const float far = (y - 320) / 112.0f;
        for (int x = int(145 + 255 * far) + 8; x <= int(1057 - 257 * far) - 8; ++x) darkest = std::min(darkest, red(shown, width, x, y));
    }
    EXPECT_GE(darkest, 236) << "the light map (120) times the white colour pass twice, with no dark seam";
    EXPECT_EQ(red(shown, width, 600, 200), 30) << "the clear colour around it";
}

TEST_F(BakeTest, ABakeShowsItsProgressOnTheWindowAndOnStandardError) {
    start(false);
    place("quad", 0, 0, 100, true);
    send(*e, kindNew, "cRadio");
    radio("savemode", {0});
    radio("polydiv", {2});
    // 32 triangles of 15 views each, in batches of 4 x 4 views of 64 pixels drawn off-screen:
    // a line after the first batch and at each tenth after it.
    ::testing::internal::CaptureStderr();
    radio("calc");
    std::string lines = "tessary: baking light maps [..........] 3% (16 of 480 sample views)\n";
    for (int tenth = 1; tenth <= 10; ++tenth)
        lines += "tessary: baking light maps [" + std::string(tenth, '#') + std::string(10 - tenth, '.') + "] " +
                 std::to_string(10 * tenth) + "% (" + std::to_string(48 * tenth) + " of 480 sample views)\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), lines);

    // The bar at half: three fifths of the window wide (x 240..960) at half its height, a grey
    // frame, white inside up to x 600, black beyond and around.
    drawBakeProgress(*e, 0.5);
    const struct {
        int x, y;
        uint8_t grey;
    } probes[] = {{300, 400}, {597, 400}, {603, 400}, {900, 400}, {241, 400}, {600, 409}, {100, 400}, {600, 300}};
    const uint8_t expected[] = {255, 255, 0, 0, 128, 128, 0, 0};
    for (size_t i = 0; i < std::size(probes); ++i)
        EXPECT_EQ(presentedPixel(probes[i].x, probes[i].y)[0], expected[i]) << probes[i].x << ", " << probes[i].y;
}

TEST_F(BakeTest, SceneStopWaitingBehindABakeEndsItAndTheOldFilesStay) {
    data.write("quad_0_0_lite.png", "old light map");
    data.write("script.txt", "q = load(\"quad\");\n"
                             "object q lighted (1);\n"
                             "object q active (1);\n"
                             "new cRadio;\n"
                             "radio polydiv (5);\n"  // 32 triangles of 1023 views
                             "radio calc;\n"
                             "scene stop;\n");
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 100 --data " + data.path(), output), 0);
    EXPECT_EQ(output,
              "tessary: baking light maps [..........] 0% (16 of 32736 sample views)\n"
              "tessary: light-map bake ended early; the light maps are as they were\n");
    EXPECT_TRUE(data.read("quad_0_0_lite.png") == "old light map");
    EXPECT_FALSE(std::filesystem::exists(data.path() + "quad.gfx"));
}

TEST_F(BakeTest, EscapeEndsABakeAndTheOldFilesStay) {
    data.write("quad_0_0_lite.png", "old light map");
    data.write("script.txt", "q = load(\"quad\");\n"
                             "object q lighted (1);\n"
                             "object q active (1);\n"
                             "new cRadio;\n"
                             "radio polydiv (5);\n"
                             "radio calc;\n"
                             "delete cRadio;\n"
                             "scene stop;\n");
    // Escape is typed once the bake says how far it is.
    const std::string output = data.path() + "output.txt";
    const std::string command = "sh -c '" + std::string(TESSARY_PROGRAM) + " --batch --frames 3000 --data " + data.path() +
                                " > " + output + " 2>&1 & program=$!; " +
                                "for i in $(seq 400); do grep -q baking " + output + " && break; sleep 0.05; done; " +
                                "timeout 30 xdotool search --sync --name \"^Tessary$\" windowfocus --sync; xdotool key Escape; " +
                                "wait $program'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string printed = data.read("output.txt");
    EXPECT_NE(printed.find("tessary: light-map bake ended early; the light maps are as they were\n"), std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("100%"), std::string::npos) << printed;
    EXPECT_TRUE(data.read("quad_0_0_lite.png") == "old light map");
    EXPECT_FALSE(std::filesystem::exists(data.path() + "quad.gfx"));
}

TEST_F(BakeTest, AWallLitOnlyByAParticleCloudBakesItsLight) {
    start(false);
    const int wall = place("quad", 0, 0, 100, true);
    const auto bakeWall = [&] {
        send(*e, kindNew, "cRadio");
        radio("savemode", {0});
        radio("lmsize", {64});
        radio("calc");
        const uint8_t light = brightest(e->table.objects.at(wall)->groups[0].faceSets[0].baseTexture);
        send(*e, kindDelete, "cRadio");
        return light;
    };
    EXPECT_EQ(bakeWall(), 0) << "nothing lights the wall";
    // White squares of side 60 ten units in front of it: the particles are drawn in the
    // transparent pass, which every sample view draws after the opaque one.
    constexpr uint8_t kindParticle = 4;
    const int cloud = send(*e, kindNew, "cParticle", {-1}).result;
    for (const auto &[name, a] : std::initializer_list<std::pair<const char *, std::vector<float>>>{
             {"size", {30}}, {"rgb2", {1, 1, 1}}, {"position", {0, 0, 90}}, {"active", {1}}}) {
        float args[5] = {float(cloud)};
        std::copy(a.begin(), a.end(), args + 1);
        int32_t result;
        ASSERT_TRUE(dispatch(*e, kindParticle, name, args, result)) << name;
    }
    EXPECT_GT(bakeWall(), 100) << "the particles light the wall";
}
