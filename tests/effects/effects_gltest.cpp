// The screen post effects drawn for real, checked by pixel probes (see effect_scene.h).
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/gl.h"
#include "effects/bloom.h"
#include "effects/blur.h"
#include "effects/effect_scene.h"
#include "effects/glow.h"

using namespace tessary;
using namespace tessary::testing;

// ---- Blur. ----

TEST_F(EffectsTest, BlurShowsWhatTheNewFrameLeavesUncoveredAtHalfBrightnessEachFrame) {
    const int slot = square(0, 0, 100, 20, 1, 1, 1);
    send(*e, kindNew, "cBlur");
    command(kindBlur, "active", 0, {1});
    frame();
    expectColour(at(centreX, centreY), 255, 255, 255, "the square");
    object(slot, "active", {0});
    for (const int expected : {128, 64, 32}) {
        frame();
        expectColour(at(centreX, centreY), expected, expected, expected, "the trail");
    }
    expectColour(at(1100, 700), 0, 0, 0, "never covered");
}

TEST_F(EffectsTest, BlurWithDurationThreeRenewsTheBackgroundEveryThirdFrame) {
    const int slot = square(0, 0, 100, 20, 1, 1, 1);
    send(*e, kindNew, "cBlur");
    command(kindBlur, "active", 0, {1});
    command(kindBlur, "duration", 0, {3});
    for (int i = 0; i < 3; ++i) frame();  // the third frame is captured
    object(slot, "active", {0});
    for (const int expected : {128, 128, 128, 64, 64, 64, 32}) {
        frame();
        expectColour(at(centreX, centreY), expected, expected, expected, "the kept background");
    }
}

TEST_F(EffectsTest, TheBlursOpacityFadesTheTrailIntoTheSky) {
    send(*e, kindScene, "color", {0, 0, 0.6f});
    const int slot = square(0, 0, 100, 20, 1, 1, 1);
    send(*e, kindNew, "cBlur");
    command(kindBlur, "color", 0, {1, 1, 1, 0.5f});
    command(kindBlur, "active", 0, {1});
    frame();
    object(slot, "active", {0});
    // Each frame shows the one before at half opacity over the sky (0, 0, 153).
    const int trail[][3] = {{128, 128, 204}, {64, 64, 178}, {32, 32, 166}};
    for (const auto &expected : trail) {
        frame();
        expectColour(at(centreX, centreY), expected[0], expected[1], expected[2], "the trail");
        expectColour(at(1100, 700), 0, 0, 153, "the sky");
    }
}

// ---- Glow. ----

class GlowTest : public EffectsTest {
protected:
    // A white, light-mapped square; its right edge lies at x = 739.
    int glowingSquare() {
        const int slot = square(0, 0, 100, 20, 1, 1, 1);
        object(slot, "deftex", {float(white), 2});
        return slot;
    }
    void startGlow() {
        send(*e, kindNew, "cGlow");
        command(kindGlow, "settings", 0, {512, 8, 8});  // the blur reaches 16 texels (37 pixels)
        command(kindGlow, "active", 0, {1});
    }
};

TEST_F(GlowTest, ALightMappedObjectGetsAHaloOutsideItsSilhouette) {
    glowingSquare();
    frame();
    expectColour(at(750, centreY), 0, 0, 0, "no glow yet");
    startGlow();
    frame();
    EXPECT_GT(at(750, centreY)[1], 200) << "the halo near the edge";
    EXPECT_GT(at(centreX, 550)[1], 150) << "above the top edge (y 539)";
    expectColour(at(900, centreY), 0, 0, 0, "beyond the blur's reach");
}

TEST_F(GlowTest, OnlyTheColoursAlphaChangesTheGlow) {
    glowingSquare();
    startGlow();
    frame();
    const Pixel white = at(772, centreY);
    command(kindGlow, "color", 0, {0.2f, 0.5f, 0, 0.3f});
    frame();
    const Pixel tinted = at(772, centreY);
    command(kindGlow, "color", 0, {1, 1, 1, 0.1f});
    frame();
    const Pixel weaker = at(772, centreY);
    EXPECT_GT(white[0], 40) << "a pixel the glow reaches without saturating";
    EXPECT_LT(white[0], 250);
    EXPECT_EQ(tinted, white) << "red, green and blue do not count";
    EXPECT_LT(weaker[0] + 20, white[0]) << "alpha weighs each sample";
}

TEST_F(GlowTest, AnObjectWithoutLightMapHidesTheGlowBehindIt) {
    glowingSquare();
    square(0, 0, 80, 40, 1, 0, 0);  // nearer and larger, red, without light map
    startGlow();
    frame();
    expectColour(at(centreX, centreY), 255, 0, 0, "red only: no glow through it");
    expectColour(at(760, centreY), 255, 0, 0, "nor around the hidden edge");
}

TEST_F(GlowTest, InStereoTheGlowCoversTheWholeWindow) {
    glowingSquare();
    startGlow();
    e->stereo = true;
    frame();
    // Each half shows the square squeezed to half its width around its own centre.
    EXPECT_GT(at(900, centreY)[1], 200) << "the right eye's square";
    EXPECT_GT(at(975, centreY)[1], 100) << "the right eye's halo";
    EXPECT_GT(at(375, centreY)[1], 100) << "the left eye's halo";
    expectColour(at(1150, centreY), 0, 0, 0, "beyond it");
}

// ---- Bloom. ----

class BloomTest : public EffectsTest {
protected:
    // A white square (x 254..392) and a dark grey one (x 808..946), below the threshold.
    void twoSquares() {
        bright = square(-40, 0, 100, 10, 1, 1, 1);
        square(40, 0, 100, 10, 0.4f, 0.4f, 0.4f);
    }
    void startBloom(bool fullscreen) {
        send(*e, kindNew, "cBloom");
        command(kindBloom, "settings", 0, {512, 8, 8});
        command(kindBloom, "fullscreen", 0, {fullscreen ? 1.0f : 0.0f});
        command(kindBloom, "active", 0, {1});
    }
    int nextToBright() { return at(402, centreY)[1]; }
    int nextToDark() { return at(956, centreY)[1]; }

    int bright = 0;
};

TEST_F(BloomTest, BrightPartsBloomAndDarkOnesStayDark) {
    twoSquares();
    frame();
    EXPECT_EQ(nextToBright(), 0) << "no bloom yet";
    startBloom(false);
    frame();
    EXPECT_EQ(send(*e, kindStatus, "cBloom").result, 1);
    EXPECT_GT(nextToBright(), 60) << "bloom beside the white square";
    EXPECT_EQ(nextToDark(), 0) << "the grey square is below the threshold";
    expectColour(at(877, centreY), 102, 102, 102, "the grey square unchanged");
}

TEST_F(BloomTest, FullscreenBloomShowsAChangeOneFrameLater) {
    twoSquares();
    startBloom(true);
    frame();
    EXPECT_EQ(nextToBright(), 0) << "the first frame has no bloom of its own yet";
    frame();
    const int bloomed = nextToBright();
    EXPECT_GT(bloomed, 60);
    EXPECT_EQ(nextToDark(), 0);
    object(bright, "active", {0});
    frame();
    EXPECT_EQ(nextToBright(), bloomed) << "the bloom of the frame before";
    frame();
    EXPECT_EQ(nextToBright(), 0);
}

// ---- Glow and bloom on a coloured sky. ----

// Both add light where something is bright, and nothing elsewhere: a sky that is not black,
// dark and red objects near the bright one keep their colours.
class SkyTest : public EffectsTest {
protected:
    // A blue-grey sky; a white light-mapped square (x 461..739); a red square without light
    // map in front of its right part (x 669..808); a dark grey square behind, up and left
    // (x 277..369, y 446..538).
    void skyScene() {
        send(*e, kindScene, "color", {0.2f, 0.3f, 0.4f});
        const int bright = square(0, 0, 100, 20, 1, 1, 1);
        object(bright, "deftex", {float(white), 2});
        square(10, 0, 50, 5, 1, 0, 0);
        square(-60, 20, 150, 10, 0.1f, 0.1f, 0.1f);
    }
    void expectUntouched(const char *effect) {
        SCOPED_TRACE(effect);
        expectColour(at(100, 100), 51, 77, 102, "the sky");
        expectColour(at(1100, 700), 51, 77, 102, "the sky");
        expectColour(at(323, 492), 26, 26, 26, "the dark square");
        expectColour(at(760, centreY), 255, 0, 0, "the red square");
    }
    int haloGreen() { return at(440, centreY)[1]; }  // 21 pixels left of the white square

    struct Effect {
        const char *effect;
        uint8_t kind;
        const char *name;
        float fullscreen;
        float nothing[4];  // a "color" that adds nothing
    };
    static constexpr Effect effects[] = {
        {"glow", kindGlow, "cGlow", 0, {1, 1, 1, 0}},
        {"bloom", kindBloom, "cBloom", 0, {1, 1, 1, 1}},
        {"fullscreen bloom", kindBloom, "cBloom", 1, {1, 1, 1, 1}},
    };
    // The effect made and switched on, blurring 16 texels, and two frames drawn: the
    // fullscreen bloom shows the frame before.
    void startEffect(const Effect &c) {
        send(*e, kindNew, c.name);
        command(c.kind, "settings", 0, {512, 8, 8});
        if (c.kind == kindBloom) command(c.kind, "fullscreen", 0, {c.fullscreen});
        command(c.kind, "active", 0, {1});
        frame();
        frame();
    }
};

TEST_F(SkyTest, GlowAndBloomAddTheirHaloAndLeaveTheSkyAndDarkObjectsAlone) {
    skyScene();
    for (const Effect &c : effects) {
        startEffect(c);
        expectUntouched(c.effect);
        EXPECT_GT(haloGreen(), 77 + 60) << c.effect << ": the white square's halo";
        const float *n = c.nothing;
        command(c.kind, "color", 0, {n[0], n[1], n[2], n[3]});
        frame();
        frame();
        expectUntouched(c.effect);
        EXPECT_NEAR(haloGreen(), 77, 3) << c.effect << ": weight 0 or threshold 1 add nothing";
        send(*e, kindDelete, c.name);
    }
}

// The blur samples its textures its own way while it runs; afterwards they sample as the
// engine's textures do, so that the halo is magnified over the frame smoothly.
TEST_F(SkyTest, TheBlurLeavesTheTexturesFilteredAsBefore) {
    skyScene();
    const auto filters = [](GLuint texture) {
        GLint min = 0, mag = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        return std::pair{min, mag};
    };
    const auto [engineMin, engineMag] = filters(e->textures[white].glName);
    for (const float offset : {8.0f, 7.0f})
        for (const Effect &c : effects) {
            SCOPED_TRACE(std::string(c.effect) + " offset " + std::to_string(int(offset)));
            startEffect(c);
            command(c.kind, "offset", 0, {offset});
            frame();
            frame();
            const bool glow = c.kind == kindGlow;
            const int texture = glow ? e->table.glow.instance->texture : e->table.bloom.instance->bloomTexture;
            const EffectTarget &target = glow ? e->table.glow.instance->target : e->table.bloom.instance->target;
            EXPECT_EQ(filters(e->textures[texture].glName), std::pair(engineMin, engineMag));
            EXPECT_EQ(filters(target.scratch), std::pair(engineMag, engineMag));
            send(*e, kindDelete, c.name);
        }
}

// Drawn through framebuffer objects or in the back buffer and copied, the passes give the
// same picture, in one view and in stereo.
TEST_F(SkyTest, FramebufferAndBackBufferPassesDrawTheSamePicture) {
    skyScene();
    ASSERT_TRUE(e->framebufferObjects) << "the driver offers framebuffer objects";
    for (const bool stereo : {false, true})
        for (const Effect &c : effects) {
            SCOPED_TRACE(std::string(c.effect) + (stereo ? " in stereo" : ""));
            e->stereo = stereo;
            std::vector<uint8_t> pictures[2];
            for (const bool framebuffers : {true, false}) {
                e->framebufferObjects = framebuffers;
                startEffect(c);
                const EffectTarget &target =
                    c.kind == kindGlow ? e->table.glow.instance->target : e->table.bloom.instance->target;
                EXPECT_EQ(target.scratch != 0, framebuffers);
                pictures[framebuffers] = presentedFrame();
                send(*e, kindDelete, c.name);
            }
            int differing = 0;
            for (size_t i = 0; i < pictures[0].size(); ++i) differing += std::abs(pictures[0][i] - pictures[1][i]) > 1;
            EXPECT_EQ(differing, 0);
            if (!stereo) EXPECT_GT(at(440, centreY)[1], 77 + 60) << "the halo is there";
        }
    e->framebufferObjects = true;
}

// ---- All three. ----

TEST_F(EffectsTest, DeleteAndNewAgainMakeFreshTextures) {
    square(0, 0, 100, 20, 1, 1, 1);
    for (const char *name : {"cBlur", "cGlow", "cBloom"}) send(*e, kindNew, name);
    for (const uint8_t kind : {kindBlur, kindGlow, kindBloom}) command(kind, "active", 0, {1});
    command(kindBloom, "fullscreen", 0, {1});
    frame();
    const int textures[] = {e->table.blur.instance->texture, e->table.glow.instance->texture,
                            e->table.bloom.instance->bloomTexture, e->table.bloom.instance->captureTexture};
    for (const char *name : {"cBlur", "cGlow", "cBloom"}) send(*e, kindDelete, name);
    for (const int texture : textures) {
        EXPECT_NE(texture, 0);
        EXPECT_FALSE(e->textures[texture].loaded) << "freed with its effect";
    }
    send(*e, kindNew, "cGlow");
    EXPECT_EQ(e->table.glow.instance->texture, 0) << "a new glow makes its own";
    command(kindGlow, "active", 0, {1});
    frame();
    EXPECT_TRUE(e->textures[e->table.glow.instance->texture].loaded);
}

TEST_F(EffectsTest, TexturesFollowTheWindowSize) {
    square(0, 0, 100, 20, 1, 1, 1);
    for (const char *name : {"cBlur", "cGlow", "cBloom"}) send(*e, kindNew, name);
    for (const uint8_t kind : {kindBlur, kindGlow, kindBloom}) command(kind, "active", 0, {1});
    command(kindBloom, "fullscreen", 0, {1});
    frame();
    const TextureEntry &glow = e->textures[e->table.glow.instance->texture];
    EXPECT_EQ(glow.width, 512);
    send(*e, kindScene, "size", {400, 300});
    frame();
    const cBloom &bloom = *e->table.bloom.instance;
    EXPECT_EQ(glow.width, 256) << "rebuilt no larger than the window";
    EXPECT_EQ(e->textures[bloom.bloomTexture].width, 256);
    send(*e, kindScene, "size", {-1, -1});
    frame();
    const TextureEntry &blur = e->textures[e->table.blur.instance->texture];
    EXPECT_EQ(blur.width, 2048) << "the capture covers the window again";
    EXPECT_EQ(blur.height, 1024);
    EXPECT_EQ(e->textures[bloom.captureTexture].width, 2048);
    EXPECT_EQ(send(*e, kindStatus, "cBloom").result, 1);

    // A window larger than the largest texture a capture can have.
    send(*e, kindScene, "size", {5000, 800});
    frame();
    EXPECT_EQ(send(*e, kindStatus, "cBlur").result, 0) << "switched off";
    EXPECT_EQ(send(*e, kindStatus, "cBloom").result, 0) << "switched off";
    EXPECT_EQ(send(*e, kindStatus, "cGlow").result, 1) << "its texture fits any window";
}

TEST_F(EffectsTest, BadSettingsAndWindowsLeaveNoGLErrorBehind) {
    const int slot = square(0, 0, 100, 20, 1, 1, 1);
    object(slot, "deftex", {float(white), 2});
    for (const char *name : {"cBlur", "cGlow", "cBloom"}) send(*e, kindNew, name);
    for (const uint8_t kind : {kindBlur, kindGlow, kindBloom}) command(kind, "active", 0, {1});
    command(kindBlur, "scale", 0, {1e30f, -1e30f});
    command(kindBlur, "duration", 0, {-7});
    command(kindGlow, "settings", 0, {0, -3, 2e9f});
    command(kindBloom, "settings", 0, {-5, 1e9f, -2e9f});
    const int flare = send(*e, kindNew, "cFlare", {float(slot)}).result;
    command(kindFlare, "add", float(flare), {float(slot), 3, 99});
    command(kindFlare, "add", float(flare), {float(slot), -2, 0});
    command(kindFlare, "add", float(flare), {float(slot), 0, 2});
    command(kindFlare, "offset", float(flare), {2, 1, 1, 1});
    command(kindFlare, "texture", float(flare), {9999});
    command(kindFlare, "texture", float(flare), {-7});
    command(kindFlare, "size", float(flare), {5});
    command(kindFlare, "lens", float(flare), {1, 1, -3, 0});
    command(kindFlare, "set", float(flare), {99});
    command(kindFlare, "speed", float(flare), {0});
    command(kindFlare, "active", float(flare), {1});
    while (glGetError() != GL_NO_ERROR) {
    }
    const float sizes[][2] = {{1200, 800}, {30, 20}, {0, 0}, {-1, -1}, {5000, 5000}, {-1, -1}};
    for (const auto &size : sizes) {
        send(*e, kindScene, "size", {size[0], size[1]});
        frame();
        e->stereo = !e->stereo;
        frame();
    }
    command(kindFlare, "lens", float(flare), {1, 1, 0, 1});
    command(kindFlare, "set", float(flare), {-1});
    frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE_ARB), e->multisample ? GL_TRUE : GL_FALSE) << "multisampling back on";
}
