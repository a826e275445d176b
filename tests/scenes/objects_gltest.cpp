// Object commands through whole scripts: the program builds the scene, saves screenshots,
// prints status queries and stops; the test reads what it wrote. On the fixed-step clock a
// sleep lasts a fixed number of frames, so every screenshot shows the same frame on every run.
#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

namespace {

constexpr char square[] = "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nf 1 2 3\nf 1 3 4\n";

void expectCentre(const std::string &path, int r, int g, int b, const char *what) {
    const Colour c = pixelOfImage(path, 600, 400);
    EXPECT_NEAR(c.r, r, 3) << what;
    EXPECT_NEAR(c.g, g, 3) << what;
    EXPECT_NEAR(c.b, b, 3) << what;
}

}  // namespace

TEST(ObjectScripts, CommandsPlaceColourAndTurnAnObject) {
    TempFolder data;
    data.write("square.obj", square);
    data.write("script.txt",
               "scene color (0, 0, 1);\n"
               "h = load(\"square\");\n"
               "object h position (1, 2, 3);\n"
               "print status cObjPZ(h);\n"
               "object h positions (0, 0, 40);\n"      // contains "position"; 40 ahead
               "object h diffuse (1, 0, 0);\n"
               "object h active 1;\n"
               "sleep 100; scene save;\n"
               "object h rotation (0, 180, 0);\n"      // its back to the camera: culled
               "sleep 100; scene save;\n"
               "object h cull 0;\n"                   // fresh, counter-clockwise: culling off
               "object h update;\n"                   // culls again in the next frame
               "sleep 100; scene save;\n"
               "object h tmode (-1, 6);\n"            // every group adds: red over blue
               "object h blend 0.5;\n"
               "sleep 100; scene save;\n"
               "object h x_array (0, 0, 1000);\n"     // equal bounds: nothing moves
               "object h active 1;\n"
               "sleep 100; scene save;\n"
               "scene stop;\n");
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 1000 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "tessary: script print: -3.000000\n") << "the stored z is negated";
    expectCentre(data.path() + "screen1.png", 255, 0, 0, "facing the camera");
    expectCentre(data.path() + "screen2.png", 0, 0, 255, "turned away: culled");
    expectCentre(data.path() + "screen3.png", 255, 0, 0, "culling off: both faces drawn");
    expectCentre(data.path() + "screen4.png", 255, 0, 255, "blend mode 6 adds the set's colour");
    expectCentre(data.path() + "screen5.png", 255, 0, 255, "x_array with equal bounds");
}

TEST(ObjectScripts, AnObjectSwitchedOnIsDrawnForTheViewOfThatFrame) {
    TempFolder data;
    data.write("square.obj", square);
    data.write("script.txt",
               "scene color (0, 0, 1);\n"
               "scene position (0, 0, -150);\n"     // the camera in front of the square at 0
               "h = load(\"square\");\n"
               "object h diffuse (1, 0, 0);\n"
               "object h active 1;\n"               // a later poll than the load: nothing moved
               "sleep 100; scene save;\n"
               "scene position (0, 0, 150);\n"      // behind it, looking back: its back culled
               "scene rotation (0, 180, 0);\n"
               "sleep 100; scene save;\n"
               "object h active 0;\n"
               "scene position (0, 0, -150);\n"     // in front again while it is off
               "scene rotation (0, 0, 0);\n"
               "sleep 100;\n"
               "object h active 1;\n"
               "sleep 100; scene save;\n"
               "scene stop;\n");
    std::string output;
    EXPECT_EQ(runProgram("--batch --step 20 --frames 1000 --data " + data.path(), output), 0);
    EXPECT_EQ(output, "");
    expectCentre(data.path() + "screen1.png", 255, 0, 0, "loaded, then switched on");
    expectCentre(data.path() + "screen2.png", 0, 0, 255, "seen from behind");
    expectCentre(data.path() + "screen3.png", 255, 0, 0, "switched on again after the camera came round");
}
