// The window, GL context and frame loop, for real under an X server with llvmpipe.
#include <array>

#include "core/gl.h"
#include "core/gl_context.h"
#include "core/gl_extensions.h"
#include "gl_fixture.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// These tests start the real engine through the fixture and compare its fields with what GL itself
// reports, so a setter that updates only one of the two is caught. They cover the start-up state,
// the projection, the fog and clear colour, and the pixels of presented frames. Each test calls
// startEngine before anything else, since the GL queries need a current context.
std::array<float, 16> matrix(GLenum which) {
    std::array<float, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

}  // namespace

TEST_F(EngineTest, StartUpOpensTheWindowWithItsDefaults) {
    startEngine();
    EXPECT_TRUE(e->running);
    EXPECT_EQ(e->windowWidth, 1200);
    EXPECT_EQ(e->windowHeight, 800);
    EXPECT_EQ(e->viewport[2], 1200);
    EXPECT_EQ(e->viewport[3], 800);
    EXPECT_EQ(e->wantFps, 100) << "pacing is off until the script asks for a rate";
    EXPECT_TRUE(e->multisample) << "llvmpipe offers GL_ARB_multisample";
    EXPECT_TRUE(e->vertexPrograms);
    EXPECT_TRUE(e->dot3Specular);
    // A non-null pointer shows that the entry point was really fetched, beyond its flag being set.
    EXPECT_NE(ext.glGenBuffersARB, nullptr);
    EXPECT_NE(ext.glActiveTextureARB, nullptr);
    EXPECT_NE(ext.glProgramStringARB, nullptr);
    GLint frontFace = 0, depthFunc = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_FOG)) << "equal fog range means no fog";
}

TEST_F(EngineTest, ProjectionRules) {
    startEngine();
    // The arguments are near, far and field of view, and two of them are out of range on purpose.
    setProjection(*e, 0.25f, 500, 0);
    EXPECT_EQ(e->fov, 60) << "fov 0 means 60";
    EXPECT_EQ(e->nearClip, 1) << "near below 1 becomes 1";
    EXPECT_EQ(e->farClip, 500);
    // gluPerspective: m[5] = cot(fov / 2); m[10] = (far + near) / (near - far).
    const auto p = matrix(GL_PROJECTION_MATRIX);
    // Half of 60 degrees is 30, whose cotangent is 1.7320508. The horizontal scale is that divided
    // by the aspect of 1.5, about 1.1547.
    EXPECT_NEAR(p[5], 1.7320508f, 1e-4);
    EXPECT_NEAR(p[0], 1.7320508f / 1.5f, 1e-4) << "aspect 1200 / 800";
    EXPECT_NEAR(p[10], -501.0f / 499.0f, 1e-5);

    setProjection(*e, 5, 100, 90);
    EXPECT_EQ(e->nearClip, 5);
    EXPECT_NEAR(matrix(GL_PROJECTION_MATRIX)[5], 1.0f, 1e-5);
}

TEST_F(EngineTest, FogFollowsItsRangeAndClearColour) {
    startEngine();
    e->fogStart = 10;
    e->fogEnd = 200;
    applyFog(*e);
    EXPECT_TRUE(e->fogOn);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    // One call sets both the fog colour and the clear colour, so that distant objects fade into
    // the background.
    setFogColor(*e, 0.5f, 0.25f, 1);
    std::array<float, 4> fog{}, clear{};
    glGetFloatv(GL_FOG_COLOR, fog.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_FLOAT_EQ(fog[1], 0.25f);
    EXPECT_FLOAT_EQ(fog[3], 0);
    EXPECT_FLOAT_EQ(clear[0], 0.5f);

    setClearColor(*e, 1, 0, 0, 1);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_FLOAT_EQ(clear[3], 0) << "with fog on, the clear alpha ends up 0";

    // An empty range is how fog is switched off; applyFog has to run again for the change to reach
    // GL.
    e->fogEnd = e->fogStart;
    applyFog(*e);
    EXPECT_FALSE(e->fogOn);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(EngineTest, FramesShowTheClearColour) {
    startEngine();
    setClearColor(*e, 0.0f, 0.5f, 1.0f, 1.0f);
    runFrames(3);
    EXPECT_EQ(e->framesRendered, 3);
    EXPECT_FALSE(e->running) << "the frame limit ends the loop";
    for (auto [x, y] : {std::pair{600, 400}, std::pair{0, 0}, std::pair{1199, 799}}) {
        const auto pixel = presentedPixel(x, y);
        EXPECT_EQ(pixel[0], 0) << x << "," << y;
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128, hence the tolerance.
        EXPECT_NEAR(pixel[1], 128, 1) << x << "," << y;
        EXPECT_EQ(pixel[2], 255) << x << "," << y;
    }
}
