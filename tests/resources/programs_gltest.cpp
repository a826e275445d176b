// ARB programs on llvmpipe: the built-in vertex programs computed for real, program files
// and their markers, parameters, and the switch-off after a faulty program.
#include <array>

#include "core/gl.h"
#include "core/gl_extensions.h"
#include "gl_fixture.h"
#include "resources/programs.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Fragment programs that show what reached the fragment: a fixed colour, local parameter 0,
// texture coordinate set 1, the primary colour.
constexpr const char *redFragment = "!!ARBfp1.0\nMOV result.color, {1, 0, 0, 1};\nEND\n";
constexpr const char *greenFragment = "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
constexpr const char *parameterFragment = "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n";
constexpr const char *texcoord1Fragment = "!!ARBfp1.0\nMOV result.color, fragment.texcoord[1];\nEND\n";
constexpr const char *colourFragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

class ProgramTest : public EngineTest {
protected:
    // A small quad at the window's centre, 5 units in front of the eye under an orthographic
    // projection, drawn with the given programs (0: fixed function); the centre pixel.
    // Its vertices carry texture coordinates (0.25, 0.25), tangent (1, 0, 0) in set 1,
    // binormal (0, 1, 0) as secondary colour and normal (0, 0, 1).
    std::array<uint8_t, 4> drawQuad(int32_t vertexProgram, int32_t fragmentProgram) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (vertexProgram > 0) {
            glEnable(GL_VERTEX_PROGRAM_ARB);
            ext.glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
        }
        if (fragmentProgram > 0) {
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            ext.glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
        }
        const GLfloat tangent[3] = {1, 0, 0}, binormal[3] = {0, 1, 0};
        glBegin(GL_QUADS);
        for (auto [x, y] : {std::pair{-0.05f, -0.05f}, {0.05f, -0.05f}, {0.05f, 0.05f}, {-0.05f, 0.05f}}) {
            glTexCoord2f(0.25f, 0.25f);
            ext.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, tangent);
            ext.glSecondaryColor3fv(binormal);
            glNormal3f(0, 0, 1);
            glVertex3f(x, y, -5);
        }
        glEnd();
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        std::array<uint8_t, 4> pixel{};
        glReadPixels(e->windowWidth / 2, e->windowHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    // Writes a program file and loads it.
    int32_t load(const std::string &file, const char *text) {
        data.write(file, text);
        return loadProgram(*e, file.substr(0, file.find('.')));
    }

    void expectColour(const std::array<uint8_t, 4> &pixel, int r, int g, int b, const std::string &what) {
        EXPECT_NEAR(pixel[0], r, 1) << what;
        EXPECT_NEAR(pixel[1], g, 1) << what;
        EXPECT_NEAR(pixel[2], b, 1) << what;
    }
};

}  // namespace

TEST_F(ProgramTest, BuiltInProgramsCompileAndCompute) {
    startEngine();
    ASSERT_NE(e->dot3Program, -1);
    ASSERT_NE(e->specularProgram, -1);
    ASSERT_NE(e->embossProgram, -1);
    EXPECT_TRUE(e->dot3Specular);
    EXPECT_TRUE(e->embossBump);
    const int32_t showTexcoord1 = load("texcoord1.fp", texcoord1Fragment);
    const int32_t showColour = load("colour.fp", colourFragment);
    ASSERT_GT(showTexcoord1, 0);
    ASSERT_GT(showColour, 0);

    // The quad sits at z = -5 in eye space, facing the eye; its frame is the axes.
    struct Case {
        const char *what;
        int32_t vertexProgram, fragmentProgram;
        std::array<float, 4> light;  // emboss: local parameter 0; others: light 0's eye position
        int r, g, b;
    };
    const Case cases[] = {
        // Texture set 1 = set 0 + 0.5 x the unit vector to the light.
        {"emboss, light in front", e->embossProgram, showTexcoord1, {0, 0, 10, 0.5f}, 64, 64, 128},
        {"emboss, light to the right", e->embossProgram, showTexcoord1, {10, 0, -5, 0.5f}, 191, 64, 0},
        // Colour = 0.5 + 0.5 x the light vector in tangent space.
        {"dot3, light in front", e->dot3Program, showColour, {0, 0, 10, 1}, 128, 128, 255},
        {"dot3, light to the right", e->dot3Program, showColour, {10, 0, -5, 1}, 255, 128, 128},
        // Colour = 0.5 + 0.5 x the half vector between light and eye in tangent space.
        {"specular, light in front", e->specularProgram, showColour, {0, 0, 10, 1}, 128, 128, 255},
        {"specular, light to the right", e->specularProgram, showColour, {10, 0, -5, 1}, 218, 128, 218},
    };
    for (const Case &c : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, c.light.data());
        setProgramParameter(*e, false, c.vertexProgram, c.light[0], c.light[1], c.light[2], c.light[3]);
        expectColour(drawQuad(c.vertexProgram, c.fragmentProgram), c.r, c.g, c.b, c.what);
    }
    EXPECT_EQ(compileVertexProgram("!!ARBvp1.0\nNOT AN INSTRUCTION;\nEND"), -1);
    EXPECT_TRUE(e->vertexPrograms) << "a failed built-in style compile switches nothing off";
}

TEST_F(ProgramTest, TheMarkerDecidesTheKindAndVpComesFirst) {
    startEngine();
    const int32_t red = load("red.vp", redFragment);
    ASSERT_GT(red, 0) << "a vp file holding a fragment program";
    expectColour(drawQuad(0, red), 255, 0, 0, "drawn as a fragment program");

    data.write("both.fp", greenFragment);
    const int32_t both = load("both.vp", redFragment);
    expectColour(drawQuad(0, both), 255, 0, 0, "the vp file is read");
    expectColour(drawQuad(0, load("onlyfp.fp", greenFragment)), 0, 255, 0, "the fp file when no vp file exists");

    EXPECT_EQ(loadProgram(*e, "missing"), -1);
    EXPECT_EQ(load("plain.vp", "MOV result.color, {1, 0, 0, 1};\nEND\n"), -1) << "no marker";
    e->fragmentPrograms = false;
    EXPECT_EQ(load("nofp.fp", greenFragment), -1) << "fragment programs switched off";
}

TEST_F(ProgramTest, ParametersReachTheProgram) {
    startEngine();
    const int32_t program = load("param.fp", parameterFragment);
    ASSERT_GT(program, 0);
    setProgramParameter(*e, true, program, 0, 1, 0, 1);
    expectColour(drawQuad(0, program), 0, 255, 0, "local parameter 0");
    setProgramParameter(*e, true, -1, 1, 1, 1, 1);
    expectColour(drawQuad(0, program), 0, 255, 0, "id -1 sets nothing");
    e->vertexPrograms = false;
    setProgramParameter(*e, true, program, 1, 0, 0, 1);
    e->vertexPrograms = true;
    expectColour(drawQuad(0, program), 0, 255, 0, "without vertex programs nothing is set");
}

TEST_F(ProgramTest, AFaultyProgramSwitchesProgramsOff) {
    startEngine();
    glEnable(GL_VERTEX_PROGRAM_ARB);
    const int32_t faulty = load("faulty.vp", "!!ARBvp1.0\nNOT AN INSTRUCTION;\nEND\n");
    EXPECT_NE(faulty, -1) << "the generated id is still returned";
    EXPECT_FALSE(e->vertexPrograms);
    EXPECT_FALSE(e->fragmentPrograms);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(load("red.fp", redFragment), -1) << "no further loads";
}
