// What each screen effect and the flares add to the frame time of the drawing benchmark
// scene, against the floors measured in the same run: the scene drawn once more at the effect
// texture's size (for the glow and the pre-pass bloom), and a window-sized copy into a
// texture plus a window-sized textured quad in plain GL (for the blur and the fullscreen
// bloom). The camera turns every frame, as in the drawing benchmark. Each round times every
// configuration once, in turn; the medians over the rounds are printed.
// usage: effects_bench DATA_FOLDER FRAMES ROUNDS   (DATA_FOLDER holds torus.obj and checker.png)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_scene.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/gl.h"
#include "effects/screen_pass.h"
#include "resources/texture.h"
#include "median.h"
#include "table_row.h"

using namespace tessary;
using namespace bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint8_t kindFlare = 5, kindBloom = 11, kindBlur = 12, kindGlow = 16;
constexpr int effectSide = 512;  // the glow's and the bloom's texture side (their default)

enum Config { off, sceneFloor, copyFloor, blur, glow, bloom, fullscreenBloom, flares, configCount };
constexpr const char *configNames[configCount] = {"off",  "scene at 512", "copy and quad", "blur",
                                                  "glow", "bloom",        "fullscreen bloom", "10 flares"};

struct Bench {
    Engine &e;
    int flareCount = 0;
    GLuint copyTexture = 0;  // the plain-GL floor's own texture, outside the engine's table
};

void setEffects(Bench &b, Config config) {
    Engine &e = b.e;
    command(e, kindBlur, "active", 0, config == blur);
    command(e, kindGlow, "active", 0, config == glow);
    command(e, kindBloom, "active", 0, config == bloom || config == fullscreenBloom);
    command(e, kindBloom, "fullscreen", 0, config == fullscreenBloom);
    for (int i = 0; i < b.flareCount; ++i) command(e, kindFlare, "active", float(i), config == flares);
}

// The scene once more into a 512 x 512 viewport, as the pre-passes draw it, before the frame.
void drawSceneSmall(Engine &e) {
    glViewport(0, 0, effectSide, effectSide);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawScene(e);
}

// The window copied into a texture and drawn back over it as one quad: GL calls only.
void copyAndQuad(const Bench &b) {
    const Engine &e = b.e;
    glBindTexture(GL_TEXTURE_2D, b.copyTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, e.windowWidth, e.windowHeight);
    const ScreenPass pass = beginScreenPass(e, false);
    glDisable(GL_DEPTH_TEST);
    drawFullQuad();
    glEnable(GL_DEPTH_TEST);
    endScreenPass(pass);
}

double timeConfig(Bench &b, Config config, int frames) {
    Engine &e = b.e;
    setEffects(b, config);
    auto frame = [&] {
        setCameraRotation(e, 0, e.cameraRotation.y + scene_layout::yawStep, 0);
        if (config == sceneFloor) drawSceneSmall(e);
        if (config == copyFloor) copyAndQuad(b);
        renderFrame(e);
    };
    for (int i = 0; i < 3; ++i) frame();  // textures made, caches warm
    glFinish();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

void buildEffects(Bench &b) {
    Engine &e = b.e;
    command(e, kindNew, "cBlur");
    command(e, kindNew, "cGlow");
    command(e, kindNew, "cBloom");
    const int texture = command(e, kindLoad, "checker", -1);
    // Ten suns in a row across the view, with read-back fading and the fullest disc set.
    for (int i = 0; i < 10; ++i) {
        const float n = float(command(e, kindNew, "cFlare", -1));
        command(e, kindFlare, "position", n, -450 + 100.0f * i, 300, 1000);
        command(e, kindFlare, "size", n, 20);
        command(e, kindFlare, "texture", n, float(texture));
        command(e, kindFlare, "lens", n, 0.3f, 0.2f, 6, 1);
        command(e, kindFlare, "set", n, 0);
        b.flareCount += 1;
    }
    glGenTextures(1, &b.copyTexture);
    glBindTexture(GL_TEXTURE_2D, b.copyTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    int width = e.windowWidth, height = e.windowHeight;
    fitTextureSize(width);
    fitTextureSize(height);
    std::vector<unsigned char> black(size_t(width) * height * 3);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: effects_bench DATA_FOLDER FRAMES ROUNDS\n");
        return 2;
    }
    if (!startWithScene(argv[1])) return 1;
    Engine &e = *engine;
    const int frames = std::atoi(argv[2]), rounds = std::atoi(argv[3]);
    Bench b{e};
    buildEffects(b);
    std::vector<double> times[configCount];
    for (int round = 0; round < rounds; ++round)
        for (int c = 0; c < configCount; ++c) times[c].push_back(timeConfig(b, Config(c), frames));
    double ms[configCount];
    for (int c = 0; c < configCount; ++c) ms[c] = bench::median(times[c]);
    std::printf("window %d x %d, multisampling %s (%d samples asked), %d frames x %d rounds, medians\n",
                e.windowWidth, e.windowHeight, e.multisample ? "on" : "off", e.samples, frames, rounds);
    for (int c = 0; c < configCount; ++c)
        std::printf("%-17s %7.2f ms/frame, adds %6.2f ms\n", configNames[c], ms[c], ms[c] - ms[off]);
    const double scene = ms[sceneFloor] - ms[off], copy = ms[copyFloor] - ms[off];
    auto ratio = [&](Config c, double floor) { return (ms[c] - ms[off]) / floor; };
    std::printf("glow / scene at 512: %.2f   bloom / scene at 512: %.2f   (target <= 1.3)\n", ratio(glow, scene),
                ratio(bloom, scene));
    std::printf("blur / copy and quad: %.2f   fullscreen bloom / copy and quad: %.2f   (target <= 1.3)\n",
                ratio(blur, copy), ratio(fullscreenBloom, copy));
    const auto added = [&](Config c) { return ms[c] - ms[off]; };
    bench::tableRow("glow, added to the frame (scene at 512)", added(glow), scene, "ms", "<= 1.3");
    bench::tableRow("bloom, added to the frame (scene at 512)", added(bloom), scene, "ms", "<= 1.3");
    bench::tableRow("fullscreen bloom, added (pre-pass bloom)", added(fullscreenBloom), added(bloom), "ms", "< 1");
    glDeleteTextures(1, &b.copyTexture);
    shutdown();
    return 0;
}
