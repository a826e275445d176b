// The texture manager on a real context: loading by name, the table, filter modes,
// mipmaps, cube maps, bump pairs, render targets and sky-box faces.
#include <filesystem>
#include <random>
#include <vector>

#include "core/gl.h"
#include "gl_fixture.h"
#include "resources/image.h"
#include "resources/test_images.h"
#include "resources/texture.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Runs the texture functions against a live GL context and checks each result twice over: in the
// engine's texture table and in what GL reports for the bound texture. A test writes the image
// files it needs into the temporary data folder, starts the engine itself, then loads by base name
// and compares indexes, names and sizes. The font takes entry 1 at start-up, so the first load in
// a fresh engine lands in entry 2, and the expected indexes and counts build on that. The helpers
// bind textures as they read them, and several checks rely on that binding staying in place.
class TextureTest : public EngineTest {
protected:
    // The font has to be in the folder before a test calls startEngine, which loads it into entry
    // 1.
    void SetUp() override { copyBundledFont(data.path()); }
    std::string path(const std::string &file) const { return data.path() + file; }
    // Leaves the texture bound to the target, so a caller can go on with level or float queries
    // without binding again. The target must match the kind of texture: cube maps need
    // GL_TEXTURE_CUBE_MAP_ARB.
    GLint parameter(int index, GLenum name, GLenum target = GL_TEXTURE_2D) const {
        glBindTexture(target, e->textures[index].glName);
        GLint value = 0;
        glGetTexParameteriv(target, name, &value);
        return value;
    }
    // Counts the font too, so an engine that has loaded nothing else gives 1.
    int loadedEntries() const {
        int n = 0;
        for (const TextureEntry &entry : e->textures) n += entry.loaded;
        return n;
    }
};

// Every mipmap level of the bound 2D texture, tightly packed.
std::vector<std::vector<uint8_t>> readLevels(GLenum format, int channels) {
    std::vector<std::vector<uint8_t>> levels;
    // With GL's default alignment of 4, a level 1 pixel wide in RGB would be written with 4 bytes
    // per row instead of 3 and run past the buffer sized below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        // GL reports width 0 for a level that was never defined, which ends the loop. A full 64 x
        // 64 chain has levels 0 to 6, so it stops at level 7.
        if (width == 0) break;
        levels.emplace_back(size_t(width) * height * channels);
        glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, levels.back().data());
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return levels;
}

}  // namespace

TEST_F(TextureTest, LoadsANameOnceIntoTheFirstFreeEntry) {
    // Neither side is a power of two: 100 is fitted down to 64 and 300 to 256, as the size checks
    // below expect.
    ASSERT_TRUE(writeSolidImage(path("wall.png"), 100, 300, 24, {10, 20, 30, 255}));
    ASSERT_TRUE(writeSolidImage(path("grey.png"), 64, 64, 8, {90, 0, 0, 0}));
    startEngine();
    ASSERT_STREQ(e->textures[1].name, "FONT") << "the font takes entry 1 at start-up";
    EXPECT_FALSE(e->textures[0].loaded) << "entry 0 means no texture and is never handed out";

    EXPECT_EQ(loadTexture(*e, "wall", GL_REPEAT), 2);
    const TextureEntry &wall = e->textures[2];
    EXPECT_STREQ(wall.name, "wall");
    EXPECT_EQ(wall.width, 64);
    EXPECT_EQ(wall.height, 256);
    EXPECT_EQ(wall.channels, 3);
    EXPECT_EQ(parameter(2, GL_TEXTURE_WRAP_S), GL_REPEAT);

    // With the file gone, a second read could only fail and answer 0, so getting 2 again proves
    // the lookup by name.
    std::filesystem::remove(path("wall.png"));
    // The wrap differs from the first call on purpose: the next check can then tell a kept
    // GL_REPEAT from a reapplied one.
    EXPECT_EQ(loadTexture(*e, "wall", GL_CLAMP), 2) << "found by name without reading the file again";
    EXPECT_EQ(parameter(2, GL_TEXTURE_WRAP_S), GL_REPEAT) << "the wrap is not reapplied";
    EXPECT_EQ(loadedEntries(), 2);

    EXPECT_EQ(loadTexture(*e, "grey", GL_REPEAT), 3);
    EXPECT_EQ(e->textures[3].channels, 1);
    // Level queries read whatever is bound, and the last parameter call left the wall texture
    // there.
    glBindTexture(GL_TEXTURE_2D, e->textures[3].glName);
    GLint luminanceBits = 0, redBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminanceBits);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &redBits);
    EXPECT_EQ(luminanceBits, 8) << "uploaded as luminance";
    EXPECT_EQ(redBits, 0);

    EXPECT_EQ(loadTexture(*e, "missing", GL_REPEAT), 0);
    EXPECT_EQ(loadedEntries(), 3) << "a failed load leaves its entry free";
}

TEST_F(TextureTest, AFullTableAnswersZero) {
    ASSERT_TRUE(writeSolidImage(path("one.png"), 64, 64, 24, {1, 2, 3, 255}));
    startEngine();
    // Only the flags are set, with no GL textures behind them; the search for a free entry goes by
    // this flag.
    for (TextureEntry &entry : e->textures) entry.loaded = true;
    EXPECT_EQ(loadTexture(*e, "one", GL_REPEAT), 0);
    EXPECT_EQ(createBufferTexture(*e, std::vector<uint8_t>(64 * 64 * 3).data(), 64, 64, GL_CLAMP), 0);
    // The table runs from 0 to 254. With just its last entry open, a search that stopped one short
    // would still answer 0.
    e->textures[254] = TextureEntry{};
    EXPECT_EQ(loadTexture(*e, "one", GL_REPEAT), 254) << "the last entry is still usable";
}

TEST_F(TextureTest, FilterModeAfterStartUpAndEachTfilterValue) {
    ASSERT_TRUE(writeSolidImage(path("t.png"), 64, 64, 24, {1, 2, 3, 255}));
    startEngine();
    EXPECT_EQ(e->textureFilter, 6) << "llvmpipe filters anisotropically: the font upload used mode 6";
    EXPECT_EQ(parameter(1, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    GLint maxAnisotropy = 0;
    glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
    ASSERT_GE(maxAnisotropy, 2) << "the rows below assume anisotropic filtering";

    // The tfilter field is the value asked for, mode the one textureFilter must hold after a load,
    // and mipmaps tells whether level 1 must exist.
    struct Case {
        int tfilter, mode;
        GLint minFilter, magFilter;
        float anisotropy;
        bool mipmaps;
    };
    // Modes 3, 4 and 6 are 1, 2 and 5 with anisotropy added. Modes 0, 1 and 3 have no mipmaps, and
    // a value outside the range falls back to 2.
    const Case cases[] = {
        {0, 0, GL_NEAREST, GL_NEAREST, 1, false},
        {1, 1, GL_LINEAR, GL_LINEAR, 1, false},
        {2, 2, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1, true},
        {3, 3, GL_LINEAR, GL_LINEAR, 2, false},
        {4, 4, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 2, true},  // anisotropyLevel 2
        {5, 5, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1, true},
        {6, 6, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 2, true},
        {9, 2, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, 1, true},  // outside 0..6
    };
    for (const Case &c : cases) {
        // The mode has to be set before the load, since filters and mipmaps are given to the
        // texture when it is uploaded.
        setTextureFilter(*e, c.tfilter);
        const int index = loadTexture(*e, "t", GL_REPEAT);
        ASSERT_NE(index, 0);
        EXPECT_EQ(e->textureFilter, c.mode) << "tfilter " << c.tfilter;
        EXPECT_EQ(parameter(index, GL_TEXTURE_MIN_FILTER), c.minFilter) << "tfilter " << c.tfilter;
        EXPECT_EQ(parameter(index, GL_TEXTURE_MAG_FILTER), c.magFilter) << "tfilter " << c.tfilter;
        GLfloat anisotropy = 0;
        // Reads the texture that the parameter calls above left bound.
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(anisotropy, c.anisotropy) << "tfilter " << c.tfilter;
        GLint level1Width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
        // Level 0 is 64 wide, so level 1 is 32 when mipmaps were built; a level that does not
        // exist reports 0.
        EXPECT_EQ(level1Width, c.mipmaps ? 32 : 0) << "tfilter " << c.tfilter;
        // Without this the next round would find "t" by name and get the texture uploaded under
        // the previous mode.
        freeTexture(*e, index);
    }

    // The flags win over a stored mode: trilinear picks 5 or 6, anisotropy switches 1 <-> 3.
    const std::tuple<int, bool, bool, int> forced[] = {
        {0, true, true, 6}, {2, false, true, 5}, {1, true, false, 3}, {6, false, false, 5}, {4, false, false, 2}};
    for (auto [stored, anisotropic, trilinear, used] : forced) {
        // Writing the fields directly, not through setTextureFilter, lets the mode and the flags
        // disagree; the load has to settle them. With both flags off, 6 drops only its anisotropy
        // and becomes 5, and 4 becomes 2.
        e->textureFilter = stored;
        e->anisotropic = anisotropic;
        e->trilinear = trilinear;
        const int index = loadTexture(*e, "t", GL_REPEAT);
        EXPECT_EQ(e->textureFilter, used) << stored << anisotropic << trilinear;
        freeTexture(*e, index);
    }
}

TEST_F(TextureTest, MipmapsEqualGlusBuilder) {
    startEngine();
    // The fixed seed gives the same pixels on each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    struct Case {
        int width, height, channels;
        GLenum format;
    };
    // The sizes one pixel wide or high matter most: only the other side can still be halved, down
    // to 1 x 1.
    const Case cases[] = {
        {64, 64, 3, GL_RGB}, {128, 64, 4, GL_RGBA}, {64, 256, 1, GL_LUMINANCE}, {1, 64, 3, GL_RGB}, {64, 1, 1, GL_LUMINANCE},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> pixels(size_t(c.width) * c.height * c.channels);
        for (uint8_t &value : pixels) value = static_cast<uint8_t>(random());
        GLuint names[2];
        glGenTextures(2, names);
        // uploadTexture is given a target but no texture name, so it fills whatever is bound here.
        glBindTexture(GL_TEXTURE_2D, names[0]);
        // Mode 5 uses mipmaps but not anisotropy, so the upload has to build the whole chain.
        setTextureFilter(*e, 5);
        uploadTexture(*e, pixels.data(), c.channels, c.format, c.width, c.height, GL_TEXTURE_2D);
        const auto ours = readLevels(c.format, c.channels);
        glBindTexture(GL_TEXTURE_2D, names[1]);
        gluBuild2DMipmaps(GL_TEXTURE_2D, c.channels, c.width, c.height, c.format, GL_UNSIGNED_BYTE, pixels.data());
        const auto glus = readLevels(c.format, c.channels);
        EXPECT_EQ(ours.size(), glus.size()) << c.width << "x" << c.height;
        // Compares each byte of each level, so rounding in the averaging must agree exactly with
        // GLU, not just come close.
        EXPECT_TRUE(ours == glus) << c.width << "x" << c.height << "x" << c.channels;
        glDeleteTextures(2, names);
    }
}

TEST_F(TextureTest, CubeMapFacesAreTurnedToGlsAxes) {
    // Each face: green with a red marker, the left column for the side faces and the top
    // row for top and bottom.
    const char *sides[] = {"_right", "_left", "_back", "_front"};
    for (const char *side : sides)
        ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 24, [](int x, int) { return x == 0 ? Colour{255, 0, 0, 255} : Colour{0, 255, 0, 255}; }),
                               path(std::string("CUBEMAP") + side + ".png")));
    // Here y counts from the bottom, so y == 63 is the top row.
    for (const char *cap : {"_top", "_bottom"})
        ASSERT_TRUE(saveBitmap(makeBitmap(64, 64, 24, [](int, int y) { return y == 63 ? Colour{255, 0, 0, 255} : Colour{0, 255, 0, 255}; }),
                               path(std::string("CUBEMAP") + cap + ".png")));
    startEngine();
    const int index = loadCubeMap(*e, "CUBEMAP", true);
    ASSERT_GT(index, 0);
    EXPECT_EQ(e->cubeMapTexture, index);
    // The entry's name is the base name followed by its own index: in entry 2 it would be
    // CUBEMAP2.
    EXPECT_EQ(std::string(e->textures[index].name), "CUBEMAP" + std::to_string(index));
    EXPECT_EQ(e->textures[index].width, 64);
    // The cube map itself is loaded in mode 1, as its GL_LINEAR filter shows further down, so the
    // start-up mode and both flags must be put back afterwards.
    EXPECT_EQ(e->textureFilter, 6) << "the filter mode is restored";
    EXPECT_TRUE(e->anisotropic && e->trilinear);

    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, e->textures[index].glName);
    std::vector<uint8_t> texels(64 * 64 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Looks at the first byte of an RGB texel, which is 255 in the marker and 0 in the green. For
    // x 63 in row 0 that is byte 189.
    auto red = [&](int x, int row) { return texels[(row * 64 + x) * 3] == 255; };
    // The files have their marker at x 0, so a mirrored face shows it at x 63 in both the first
    // and the last row.
    for (GLenum face : {GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB}) {
        glGetTexImage(face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_TRUE(red(63, 0) && red(63, 63) && !red(0, 0)) << "side faces mirrored left to right, face " << face;
    }
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_TRUE(red(0, 0) && red(63, 0) && !red(0, 63)) << "the top face upside down: its top row comes first";
    EXPECT_EQ(parameter(index, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_CUBE_MAP_ARB), GL_LINEAR) << "mode 1, no mipmaps";
    EXPECT_EQ(parameter(index, GL_TEXTURE_WRAP_R, GL_TEXTURE_CUBE_MAP_ARB), GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_F(TextureTest, ACubeMapWithAMissingFaceAnswersZeroAndRestoresTheFilter) {
    // Five of the six faces exist; _front is the one left out.
    for (const char *face : {"_right", "_left", "_top", "_bottom", "_back"})
        ASSERT_TRUE(writeSolidImage(path(std::string("sky") + face + ".png"), 64, 64, 24, {1, 2, 3, 255}));
    startEngine();
    // Mode 4 means anisotropic without trilinear, which differs from the mode 1 used for cube
    // maps, so a filter that was not restored would show.
    setTextureFilter(*e, 4);
    const int before = e->table.objects.count;
    EXPECT_EQ(loadCubeMap(*e, "sky", true), 0);
    EXPECT_EQ(e->textureFilter, 4);
    EXPECT_TRUE(e->anisotropic);
    EXPECT_FALSE(e->trilinear);
    EXPECT_EQ(e->cubeMapTexture, 0);
    EXPECT_EQ(loadedEntries(), 1) << "only the font";
    EXPECT_EQ(e->table.objects.count, before);

    e->envMapping = false;
    // This completes the six faces, so the 0 below can come only from envMapping being off.
    ASSERT_TRUE(writeSolidImage(path("sky_front.png"), 64, 64, 24, {1, 2, 3, 255}));
    EXPECT_EQ(loadCubeMap(*e, "sky", false), 0) << "cube maps need environment mapping";
}

TEST_F(TextureTest, ARefusedImageIsReportedOnceWithItsReason) {
    // A JPEG cut short, loaded as a texture and as a cube-map face; a file that is neither
    // format, loaded as a texture and as a bump pair.
    ASSERT_TRUE(writeSolidImage(path("whole.jpg"), 64, 64, 24, {1, 2, 3, 255}, ImageFile::jpeg));
    const std::string jpeg = data.read("whole.jpg");
    data.write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    data.write("sky_right.jpg", jpeg.substr(0, jpeg.size() / 2));
    data.write("text.png", "not an image");
    // Start-up comes before the capture begins, so nothing printed by it can disturb the exact
    // comparison at the end.
    startEngine();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadTexture(*e, "cut", GL_REPEAT), 0);
    EXPECT_EQ(loadTexture(*e, "cut", GL_REPEAT), 0);
    EXPECT_EQ(loadCubeMap(*e, "sky", false), 0);
    EXPECT_EQ(loadCubeMap(*e, "sky", false), 0);
    EXPECT_EQ(loadTexture(*e, "text", GL_REPEAT), 0);
    // The file was already reported by the texture load just before, so the bump loader must fail
    // without a second line.
    EXPECT_EQ(loadBumpPair(*e, "text"), 0);
    EXPECT_EQ(loadTexture(*e, "missing", GL_REPEAT), 0);
    // Seven failing calls give three lines, one for each refused file. Repeats add nothing, and
    // neither do the missing image or the absent cube-map faces.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: " + path("cut.jpg") + ": Premature end of JPEG file, not loaded\n"
              "tessary: " + path("sky_right.jpg") + ": Premature end of JPEG file, not loaded\n"
              "tessary: " + path("text.png") + ": neither a PNG nor a JPEG image, not loaded\n");
}

TEST_F(TextureTest, BumpPairHoldsTheHeightsAndTheirInverseAtHalfScale) {
    ASSERT_TRUE(writeSolidImage(path("rock_BUMP.png"), 64, 64, 8, {200, 0, 0, 0}));
    startEngine();
    e->textures[3].loaded = true;  // entry 2 is free but 3 is not: the pair goes to 4 and 5
    const int index = loadBumpPair(*e, "rock_BUMP");
    ASSERT_EQ(index, 4);
    EXPECT_EQ(loadBumpPair(*e, "rock_BUMP"), 4) << "found by name";
    uint8_t heights[2] = {};
    // The first entry of the pair holds the heights, the second their inverse.
    for (int half = 0; half < 2; ++half) {
        const TextureEntry &entry = e->textures[index + half];
        EXPECT_TRUE(entry.loaded);
        EXPECT_STREQ(entry.name, "rock_BUMP");
        EXPECT_EQ(entry.channels, 1);
        glBindTexture(GL_TEXTURE_2D, entry.glName);
        std::vector<uint8_t> texels(64 * 64);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels.data());
        // The image is one solid value, so a single texel is enough.
        heights[half] = texels[0];
    }
    EXPECT_NEAR(heights[0], 100, 1) << "200 at half scale";
    // 255 - 200 is 55, and half of that is 27.5, so the tolerance of 1 covers rounding either way.
    EXPECT_NEAR(heights[1], 27, 1) << "255 - 200 at half scale";
    GLfloat scale = 0;
    // The scale is global GL state that applies to later pixel transfers as well, so a leftover
    // half would darken each texture uploaded after this one.
    glGetFloatv(GL_RED_SCALE, &scale);
    EXPECT_EQ(scale, 1.0f) << "the transfer scale is reset";
    // The flag was set by hand with no texture behind it, so it is cleared before the engine is
    // taken down.
    e->textures[3].loaded = false;
}

TEST_F(TextureTest, RenderTargetsAndBufferTextures) {
    startEngine();
    setTextureFilter(*e, 4);
    ASSERT_TRUE(createRenderTarget(*e, 5, false));
    const TextureEntry &flat = e->textures[5];
    EXPECT_EQ(flat.width, 512) << "the window's smaller side 800 floors to 512";
    EXPECT_STREQ(flat.name, "BUF5");
    EXPECT_EQ(parameter(5, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(5, GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(e->textureFilter, 4) << "the filter mode is restored";

    // A copy is needed because flat refers to entry 5 itself, which the next call fills anew.
    const GLuint previous = flat.glName;
    ASSERT_TRUE(createRenderTarget(*e, 5, true));
    EXPECT_FALSE(glIsTexture(previous)) << "the old texture is freed";
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, e->textures[5].glName);
    GLint faceWidth = 0;
    // Negative Z is the last of the six face targets, so this also shows that the faces were given
    // storage to the end.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB, 0, GL_TEXTURE_WIDTH, &faceWidth);
    EXPECT_EQ(faceWidth, 512);
    // Index 255 is one past the last entry, 254.
    EXPECT_FALSE(createRenderTarget(*e, 255, false));

    std::vector<uint8_t> pixels(32 * 16 * 3, 77);
    const int buffer = createBufferTexture(*e, pixels.data(), 32, 16, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(buffer, 2) << "the first free entry after the font's";
    EXPECT_STREQ(e->textures[2].name, "BUF2");
    EXPECT_EQ(e->textures[2].channels, 3);
    // Unlike image files, pixels from a buffer keep their size: 32 x 16 is not raised to the
    // minimum of 64.
    EXPECT_EQ(e->textures[2].width, 32);
    EXPECT_EQ(e->textures[2].height, 16);
}

TEST_F(TextureTest, SkyboxFacesLoadInOrderWithEdgeClamping) {
    for (const char *face : {"_top", "_bottom", "_left", "_right", "_back", "_front"})
        ASSERT_TRUE(writeSolidImage(path(std::string("sky") + face + ".png"), 64, 64, 24, {1, 2, 3, 255}));
    startEngine();
    // The answer is the entry of the first face. The six faces fill entries 2 to 7 in the order
    // top, bottom, left, right, back, front.
    EXPECT_EQ(loadSkyboxFaces(*e, "sky"), 2);
    EXPECT_STREQ(e->textures[2].name, "sky_top");
    EXPECT_STREQ(e->textures[7].name, "sky_front");
    EXPECT_EQ(parameter(7, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(loadSkyboxFaces(*e, "sky"), 2) << "loaded faces are reused";
    // No face of this name exists, and the answer is 0, the entry that means no texture.
    EXPECT_EQ(loadSkyboxFaces(*e, "nosky"), 0);
}
