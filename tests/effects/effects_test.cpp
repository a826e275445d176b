// The screen post effects' and the flares' commands, creation and deletion, without GL.
#include <gtest/gtest.h>

#include <string>

#include "command_helper.h"
#include "core/engine.h"
#include "effects/bloom.h"
#include "effects/blur.h"
#include "effects/flare.h"
#include "effects/glow.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindFlare = 5, kindBloom = 11, kindBlur = 12, kindGlow = 16;

// Sends a class command to instance n with a1..a4.
Sent command(Engine &e, uint8_t kind, const char *name, float n, std::initializer_list<float> a = {}) {
    float args[5] = {n};
    int i = 1;
    for (float v : a) args[i++] = v;
    Sent sent{};
    sent.recognised = dispatch(e, kind, name, args, sent.result);
    return sent;
}

}  // namespace

TEST(ScreenEffects, EachIsOneInstanceMadeByNewAndRemovedByDelete) {
    struct Row {
        const char *name;
        uint8_t kind;
    };
    for (const Row row : {Row{"cBlur", kindBlur}, Row{"cGlow", kindGlow}, Row{"cBloom", kindBloom}}) {
        Engine e;
        EXPECT_EQ(command(e, row.kind, "active", 0, {1}).result, 0) << row.name << ": before new";
        EXPECT_EQ(send(e, kindStatus, row.name).result, 0) << row.name;
        EXPECT_EQ(send(e, kindNew, row.name).result, 1) << row.name;
        EXPECT_EQ(send(e, kindNew, row.name).result, 0) << row.name << ": it exists";
        EXPECT_EQ(send(e, kindStatus, row.name).result, 0) << row.name << ": created inactive";
        const Sent unknown = command(e, row.kind, "brightness", 0, {1});
        EXPECT_FALSE(unknown.recognised) << row.name;
        EXPECT_EQ(send(e, kindDelete, row.name).result, 1) << row.name;
        EXPECT_EQ(send(e, kindNew, row.name).result, 1) << row.name << ": a fresh one";
    }
}

TEST(ScreenEffects, CommandsSetTheirFields) {
    Engine e;
    send(e, kindNew, "cBlur");
    send(e, kindNew, "cGlow");
    send(e, kindNew, "cBloom");
    const cBlur &blur = *e.table.blur.instance;
    const cGlow &glow = *e.table.glow.instance;
    const cBloom &bloom = *e.table.bloom.instance;

    command(e, kindBlur, "active", 7, {0.5f});  // the instance number is ignored
    command(e, kindBlur, "color", 0, {0.1f, 0.2f, 0.3f, 0.4f});
    command(e, kindBlur, "duration", 0, {3.9f});
    command(e, kindBlur, "scale", 0, {1.05f, 1.1f});
    EXPECT_TRUE(blur.active) << "any value but 0";
    EXPECT_EQ(blur.color[3], 0.4f);
    EXPECT_EQ(blur.duration, 3);
    EXPECT_EQ(blur.scale[1], 1.1f);
    EXPECT_EQ(send(e, kindStatus, "cBlur").result, 1);

    command(e, kindGlow, "settings", 0, {256.7f, 6.2f, -3.5f});
    EXPECT_EQ(glow.size, 256);
    EXPECT_EQ(glow.samples, 6);
    EXPECT_EQ(glow.offset, -3);
    command(e, kindGlow, "numelems", 0, {5});
    command(e, kindGlow, "myoffset", 0, {4});  // contains "offset"
    command(e, kindGlow, "color", 0, {0, 0, 0, 0.6f});
    EXPECT_EQ(glow.samples, 5);
    EXPECT_EQ(glow.offset, 4);
    EXPECT_EQ(glow.color[3], 0.6f);

    command(e, kindBloom, "color", 0, {0.7f, 0.6f, 0.5f, 1});
    command(e, kindBloom, "fullscreen", 0, {1});
    command(e, kindBloom, "settings", 0, {128, 8, 1});
    EXPECT_EQ(bloom.threshold[0], 0.7f);
    EXPECT_TRUE(bloom.fullscreen);
    EXPECT_EQ(bloom.size, 128);
    EXPECT_EQ(bloom.samples, 8);
    EXPECT_EQ(bloom.weight, 0.3f) << "no command changes the weight";
}

// The bright pass subtracts in the texture environment: without texture combining the bloom
// cannot work and stays off. No GL context exists here, so the extension string is empty.
TEST(ScreenEffects, BloomNeedsTextureCombining) {
    struct Row {
        const char *extensions;
        bool supported;
    };
    const Row rows[] = {
        {"GL_ARB_multitexture GL_ARB_texture_env_combine", true},
        {"GL_ARB_multitexture GL_ARB_texture_env_dot3", false},
        {"GL_ARB_texture_env_combine", false},
        {"", false},
    };
    for (const Row &row : rows) EXPECT_EQ(bloomSupported(row.extensions), row.supported) << row.extensions;

    Engine e;
    send(e, kindNew, "cBloom");
    command(e, kindBloom, "active", 0, {1});
    EXPECT_EQ(send(e, kindStatus, "cBloom").result, 0);
}

TEST(Flares, NewTakesTheFirstEmptySlotAndStoresTheObject) {
    Engine e;
    EXPECT_EQ(send(e, kindNew, "cFlare", {-1}).result, 0);
    EXPECT_EQ(send(e, kindNew, "cFlare", {4.7f}).result, 1);
    EXPECT_EQ(e.table.flares.at(0)->object, -1) << "free";
    EXPECT_EQ(e.table.flares.at(1)->object, 4) << "attached to object 4";
    EXPECT_EQ(e.table.flares.count, 2);
    EXPECT_EQ(e.table.flares.at(0)->testMode, 2);

    e.flareModeAllowed = false;
    send(e, kindDelete, "cFlare", {0});
    EXPECT_EQ(send(e, kindNew, "cFlare", {-1}).result, 0);
    EXPECT_EQ(e.table.flares.at(0)->testMode, 1) << "read-back not allowed";
    for (int i = 2; i < 199; ++i) send(e, kindNew, "cFlare", {-1});
    EXPECT_EQ(send(e, kindNew, "cFlare", {-1}).result, -1) << "all 199 exist";
}

TEST(Flares, CommandsSetTheirFields) {
    Engine e;
    send(e, kindNew, "cFlare", {-1});
    const cFlare &f = *e.table.flares.at(0);
    EXPECT_FALSE(command(e, kindFlare, "glare", 0, {1}).recognised);
    EXPECT_EQ(command(e, kindFlare, "active", 1, {1}).result, 0) << "slot 1 is empty";

    command(e, kindFlare, "active", 0, {0.5f});
    EXPECT_FALSE(f.active) << "0.5 truncates to 0";
    command(e, kindFlare, "position", 0, {1, 2, 3});
    EXPECT_EQ(f.position.z, -3) << "the script's z negated";
    command(e, kindFlare, "lens", 0, {0.8f, 0.5f, 12, 1});
    EXPECT_EQ(f.lensIntensity, 0.8f);
    EXPECT_EQ(f.veil, 0.5f);
    EXPECT_EQ(f.lensSegments, 12);
    EXPECT_TRUE(f.lensFilled);
    command(e, kindFlare, "set", 0, {3});
    EXPECT_EQ(f.lensSet, 3);

    command(e, kindFlare, "test", 0, {0});
    EXPECT_EQ(f.testMode, 0);
    command(e, kindFlare, "test", 0, {3});
    EXPECT_EQ(f.testMode, 0) << "other values change nothing";
    e.flareModeAllowed = false;
    command(e, kindFlare, "test", 0, {2});
    EXPECT_EQ(f.testMode, 1) << "read-back not allowed";

    struct Speed {
        float value;
        int16_t period, step;
    };
    for (const Speed s : {Speed{20, 20, 12}, Speed{10, 10, 25}, Speed{0, 1, 255}, Speed{-5, 1, 255}, Speed{1000, 1000, 1}}) {
        command(e, kindFlare, "speed", 0, {s.value});
        EXPECT_EQ(f.fadePeriod, s.period) << s.value;
        EXPECT_EQ(f.fadeStep, s.step) << s.value;
    }
}

TEST(Flares, ListsGrowToTheirSizeAndIgnoreTheRest) {
    Engine e;
    send(e, kindNew, "cFlare", {-1});
    const cFlare &f = *e.table.flares.at(0);
    for (int i = 0; i < 201; ++i) command(e, kindFlare, "texture", 0, {float(i)});
    EXPECT_EQ(f.textureCount, 199);
    EXPECT_EQ(f.textures[198], 198);
    EXPECT_EQ(f.currentTexture, 0);

    command(e, kindFlare, "offset", 0, {0, 7.9f, -2.5f, 70000});
    EXPECT_EQ(f.offsets[0].x, 7);
    EXPECT_EQ(f.offsets[0].y, -2);
    EXPECT_EQ(f.offsets[0].z, 4464) << "kept to 16 bits";
    command(e, kindFlare, "offset", 0, {199, 1, 1, 1});
    command(e, kindFlare, "offset", 0, {-1, 1, 1, 1});
    command(e, kindFlare, "add", 0, {5, 1, 2});
    EXPECT_EQ(f.object, 5);
    EXPECT_EQ(f.pointCount, 1);
    EXPECT_EQ(f.points[0].vertex, 2);
    EXPECT_EQ(f.offsets[0].x, 0) << "a new point starts without offset";
    for (int i = 0; i < 200; ++i) command(e, kindFlare, "add", 0, {5, 0, float(i)});
    EXPECT_EQ(f.pointCount, 199);
}

TEST(Flares, DeleteAndNewAgainGiveAFreshFlare) {
    Engine e;
    send(e, kindNew, "cFlare", {-1});
    send(e, kindNew, "cFlare", {-1});
    command(e, kindFlare, "texture", 1, {3});
    command(e, kindFlare, "active", 1, {1});
    e.table.flares.at(1)->fade[0] = 250;
    EXPECT_EQ(send(e, kindStatus, "cFlare", {1}).result, 1);
    EXPECT_EQ(send(e, kindDelete, "cFlare", {1}).result, 1);
    EXPECT_EQ(e.table.flares.count, 1);
    EXPECT_EQ(send(e, kindStatus, "cFlare", {1}).result, 0);
    EXPECT_EQ(send(e, kindNew, "cFlare", {-1}).result, 1);
    const cFlare &f = *e.table.flares.at(1);
    EXPECT_EQ(f.textureCount, 0);
    EXPECT_EQ(f.fade[0], 0);
    EXPECT_FALSE(f.active);
}

TEST(Flares, TexturesCycleOnTheirPeriod) {
    Engine e;
    e.now = 1000;
    send(e, kindNew, "cFlare", {-1});
    cFlare &f = *e.table.flares.at(0);
    for (float texture : {4, 5, 6}) command(e, kindFlare, "texture", 0, {texture});
    command(e, kindFlare, "change", 0, {100});
    struct Step {
        int32_t now;
        int16_t current;
    };
    // The first change is due 10 ms after creation, then one every 100 ms.
    for (const Step s : {Step{1010, 0}, Step{1011, 1}, Step{1110, 1}, Step{1112, 2}, Step{1213, 0}}) {
        updateFlareTexture(f, s.now);
        EXPECT_EQ(f.currentTexture, s.current) << s.now;
    }
    command(e, kindFlare, "change", 0, {0});
    updateFlareTexture(f, 5000);
    EXPECT_EQ(f.currentTexture, 0) << "period 0 never changes";

    Engine empty;
    send(empty, kindNew, "cFlare", {-1});
    cFlare &bare = *empty.table.flares.at(0);
    for (int32_t now = 0; now < 2000; now += 20) updateFlareTexture(bare, now);
    EXPECT_EQ(bare.currentTexture, 0) << "without textures it stays on entry 0";
}
