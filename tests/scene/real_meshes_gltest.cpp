// Mesh files that other programs wrote, from Debian's assimp-testmodels (installed by
// scripts/setup.sh), loaded through the engine and drawn: the faces, textures and colours
// their authors meant, checked by pixel probes worked out from the files.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "command_helper.h"
#include "core/gl.h"
#include "gl_fixture.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

const std::filesystem::path models = "/usr/share/assimp/models";

struct MeshRgb {
    int r, g, b;
};

class RealMeshes : public EngineTest {
protected:
    // The bundled font takes texture index 0, as in a real data folder, so that every
    // texture a mesh names gets an index that means a texture.
    void SetUp() override {
        for (const char *font : {"FONT.png", "FONT.fnt"}) copy(std::filesystem::path(TEST_SOURCE_DIR) / "../Data" / font);
    }
    void copy(const std::filesystem::path &file) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file << ": scripts/setup.sh installs assimp-testmodels";
        std::filesystem::copy_file(file, data.path() + file.filename().string());
    }
    void copyModels(const char *folder, std::initializer_list<const char *> files) {
        for (const char *file : files) copy(models / folder / file);
    }

    // Starts the engine with a blue sky and shows the object unlit, placed by script values.
    int show(const char *name, Vec3 position, Vec3 rotation) {
        startEngine();
        send(*e, kindScene, "color", {0.2f, 0.3f, 0.5f});
        const int slot = send(*e, kindLoad, name).result;
        send(*e, 1, "position", {float(slot), position.x, position.y, position.z});
        send(*e, 1, "rotation", {float(slot), rotation.x, rotation.y, rotation.z});
        send(*e, 1, "active", {float(slot), 1});
        return slot;
    }
    // Draws a frame and keeps what it presented.
    void present() {
        runFrames(1);
        frame_.resize(size_t(e->windowWidth) * e->windowHeight * 4);
        glFinish();
        glReadBuffer(e->presentedFrameBuffer);
        glReadPixels(0, 0, e->windowWidth, e->windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame_.data());
        glReadBuffer(GL_BACK);
    }

    // The presented pixel at (x, y), y counted from the top as in a screenshot.
    MeshRgb pixel(int x, int y) const {
        const uint8_t *p = &frame_[(size_t(e->windowHeight - 1 - y) * e->windowWidth + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void expectPixel(int x, int y, MeshRgb want, const char *what) const {
        const MeshRgb got = pixel(x, y);
        EXPECT_NEAR(got.r, want.r, 3) << what;
        EXPECT_NEAR(got.g, want.g, 3) << what;
        EXPECT_NEAR(got.b, want.b, 3) << what;
    }
    // Pixels of the frame that pass the test, inside and outside a box (y from the top).
    std::pair<int, int> count(int x0, int y0, int x1, int y1, const std::function<bool(MeshRgb)> &test) const {
        std::pair<int, int> found;
        for (int y = 0; y < e->windowHeight; ++y) {
            for (int x = 0; x < e->windowWidth; ++x) {
                if (!test(pixel(x, y))) continue;
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ++(inside ? found.first : found.second);
            }
        }
        return found;
    }

    std::vector<uint8_t> frame_;
};

constexpr MeshRgb sky = {51, 76, 128};

}  // namespace

// A house exported by 3ds Max: 55 groups, faces of four corners, twelve materials; the
// windows let half the light through.
TEST_F(RealMeshes, AHouseShowsTheColoursOfItsMaterials) {
    copyModels("OBJ", {"regr01.obj", "regr01.mtl"});
    const int slot = show("regr01", {0, 0, 1500}, {-60, 20, 0});
    present();
    EXPECT_EQ(e->table.objects.at(slot)->groupCount, 55);
    expectPixel(700, 250, {230, 230, 153}, "roof: Kd 0.9 0.9 0.6");
    expectPixel(620, 360, {128, 0, 0}, "outer wall: Kd 0.5 0 0");
    expectPixel(740, 400, {204, 153, 102}, "door: Kd 0.8 0.6 0.4");
    expectPixel(800, 450, {128, 178, 102}, "site: Kd 0.5 0.7 0.4");
    expectPixel(650, 380, {191, 204, 191}, "window, d 0.5: half of Kd 0.6 0.7 0.8 over the floor's 0.9 0.9 0.7");
    expectPixel(600, 500, sky, "beside the house");
}

// A spider exported by MilkShape 3D: v/vt/vn faces in 19 groups, five materials whose
// textures are named with a Windows folder (".\SpiderTex.jpg").
TEST_F(RealMeshes, ASpiderWearsItsTextures) {
    copyModels("OBJ", {"spider.obj", "spider.mtl", "SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg",
                       "wal67ar_small.jpg", "wal69ar_small.jpg"});
    show("spider", {0, 0, 250}, {30, 30, 0});
    present();
    // The yellow stripes of SpiderTex lie on top of the abdomen and nowhere else.
    const auto stripes = count(585, 265, 710, 325, [](MeshRgb c) { return c.r > 150 && c.g > 130 && c.b < 80; });
    EXPECT_GT(stripes.first, 250) << "stripes on the abdomen";
    EXPECT_EQ(stripes.second, 0) << "stripes elsewhere";
    // Eight legs of brown wood (drkwood2).
    const auto wood = count(0, 0, 1199, 799, [](MeshRgb c) { return c.r > 60 && c.r > c.g + 25 && c.g > c.b + 10; });
    EXPECT_GT(wood.first, 6000) << "wooden legs";
    expectPixel(600, 500, sky, "under the body, between the legs");
}

// A 3DS cube without materials draws in the colours of a mesh without materials (unlit:
// black) instead of not at all.
TEST_F(RealMeshes, A3dsCubeWithoutMaterialsIsDrawn) {
    copyModels("3DS", {"RotatingCube.3DS"});
    show("RotatingCube", {0, 0, 150}, {20, 30, 0});
    present();
    expectPixel(540, 500, {0, 0, 0}, "the cube");
    expectPixel(200, 400, sky, "beside it");
}

TEST_F(RealMeshes, A3dsRoomShowsItsTextures) {
    copyModels("3DS", {"test1.3ds", "IMAGE1.jpg", "IMAGE2.jpg", "CWALL02.jpg"});
    // Seen from inside, both sides of every face drawn.
    const int slot = show("test1", {0, -3, 0}, {0, 0, 0});
    send(*e, 1, "cull", {float(slot), 0});
    present();
    // The far wall is concrete (CWALL02): darker greys that vary, where its material alone
    // (Kd 0.59) would give one flat 150 grey.
    int darkest = 255, lightest = 0;
    for (int x = 300; x < 850; x += 5) {
        const MeshRgb c = pixel(x, 300);
        darkest = std::min(darkest, c.g);
        lightest = std::max(lightest, c.g);
        EXPECT_NEAR(c.r, c.g, 20) << x << ": grey";
    }
    EXPECT_GT(lightest - darkest, 15);
    EXPECT_LT(lightest, 135);
}
