// A real engine for the effect tests, on the fixed-step clock (20 ms a frame), with unlit
// squares to light, cover and probe in its 1200 x 800 window. The camera stands at the
// origin looking along the script's +z; at script distance D a unit is 692.8 / D pixels wide.
#pragma once

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "command_helper.h"
#include "core/clock.h"
#include "gl_fixture.h"
#include "resources/image.h"
#include "resources/png_writer.h"

namespace tessary::testing {

constexpr uint8_t kindObject = 1, kindFlare = 5, kindBloom = 11, kindBlur = 12, kindGlow = 16;
constexpr int centreX = 600, centreY = 400;

using Pixel = std::array<uint8_t, 4>;

class EffectsTest : public EngineTest {
protected:
    void SetUp() override {
        clock::useFixedStep(20);
        writeImage("zero", 0, 0, 0);
        writeImage("white", 255, 255, 255);
        data.write("square.obj", "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                 "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
        startEngine();
        // Entry 0 means "no texture" to objects: a texture of no use takes it.
        send(*e, kindLoad, "zero");
        white = send(*e, kindLoad, "white").result;
    }

    void writeImage(const char *name, uint8_t r, uint8_t g, uint8_t b) {
        Image image{{}, 64, 64, 3};
        for (int i = 0; i < 64 * 64; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
        FILE *file = std::fopen((data.path() + name + ".png").c_str(), "wb");
        ASSERT_TRUE(file && writePng(file, image, 1));
        std::fclose(file);
    }

    // An unlit square of half size `half` centred on (x, y) at script distance z.
    int square(float x, float y, float z, float half, float r, float g, float b) {
        const int slot = send(*e, kindLoad, "square").result;
        object(slot, "scale", {half});
        object(slot, "position", {x, y, z});
        object(slot, "diffuse", {r, g, b});
        object(slot, "active", {1});
        return slot;
    }
    void object(int slot, const char *name, std::initializer_list<float> a) { command(kindObject, name, float(slot), a); }
    Sent command(uint8_t kind, const char *name, float n, std::initializer_list<float> a = {}) {
        float args[5] = {n};
        int i = 1;
        for (float v : a) args[i++] = v;
        Sent sent{};
        sent.recognised = dispatch(*e, kind, name, args, sent.result);
        return sent;
    }

    // One rendered frame; the engine clock then moves on by its step.
    void frame() { runFrames(1); }
    Pixel at(int x, int y) { return presentedPixel(x, y); }

    int white = 0;
};

inline void expectColour(const Pixel &p, int r, int g, int b, const char *what) {
    EXPECT_NEAR(p[0], r, 3) << what;
    EXPECT_NEAR(p[1], g, 3) << what;
    EXPECT_NEAR(p[2], b, 3) << what;
}

}  // namespace tessary::testing
