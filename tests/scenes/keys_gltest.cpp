// Real input reaches the camera: the program runs a script under the X server, xdotool types
// into its window and drags its mouse, and the script's status queries print where the camera
// went. Input comes on the wall clock here; the frame limit ends a run whose input never
// arrives, and the test then fails on the missing lines.
#include <cstdlib>

#include "gl_fixture.h"

using namespace tessary::testing;

namespace {

// Runs the program on the script, which prints "ready" once it waits for input (after a status
// query: the main thread answers it only once it has taken every command before it, the speeds
// among them); then runs xdotool with the window found and the arguments given. The program's
// standard error.
std::string runWithInput(const std::string &script, const std::string &xdotoolArguments) {
    TempFolder data;
    data.write("script.txt", script);
    const std::string output = data.path() + "output.txt";
    const std::string command = "sh -c '" + std::string(TESSARY_PROGRAM) + " --batch --frames 3000 --data " +
                                data.path() + " > " + output + " 2>&1 & program=$!; " +
                                "for i in $(seq 200); do grep -q ready " + output + " && break; sleep 0.05; done; " +
                                "grep -q ready " + output + " && xdotool search --sync --name \"^Tessary$\" " +
                                xdotoolArguments + "; wait $program'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return data.read("output.txt");
}

}  // namespace

TEST(Keys, ArrowKeysWalkAndTurnTheCameraAsTheKeyTableSays) {
    const std::string output = runWithInput("scene color (0, 0, 0.5);\n"
                                            "scene speed (10, 5);\n"
                                            "x = status cCamPZ(0);\n"
                                            "print \"ready\";\n"
                                            "while (status cCamPZ(0) == 0) sleep 20;\n"
                                            "while (status cCamRY(0) < 10) sleep 20;\n"
                                            "print status cCamPZ(0);\n"
                                            "print status cCamRY(0);\n"
                                            "print status keystate(39);\n"
                                            "scene stop;\n",
                                            "windowfocus --sync; xdotool key Up; xdotool key Right Right");
    EXPECT_EQ(output,
              "tessary: script print: ready\n"
              "tessary: script print: 10.000000\n"   // the up arrow walks forward 10
              "tessary: script print: 10.000000\n"   // two right turns of 5 degrees
              "tessary: script print: 1.000000\n");  // the last key was the right arrow
}

TEST(Keys, DraggingTheMouseTurnsTheCamera) {
    // The button goes down at (600, 400) and the pointer moves 40 right and 20 down: at half a
    // degree per pixel the camera yaws 20 and pitches 10. The release ends the mouse look.
    const std::string output = runWithInput("scene speed (10, 0.5);\n"
                                            "x = status cCamRY(0);\n"
                                            "print \"ready\";\n"
                                            "while (status cCamRY(0) == 0) sleep 20;\n"
                                            "print status cCamRY(0);\n"
                                            "print status cCamRX(0);\n"
                                            "while (status keystate(-1)) sleep 20;\n"
                                            "print \"released\";\n"
                                            "scene stop;\n",
                                            "mousemove --window %1 600 400 mousedown 1 "
                                            "mousemove --window %1 640 420 mouseup 1");
    EXPECT_EQ(output,
              "tessary: script print: ready\n"
              "tessary: script print: 20.000000\n"
              "tessary: script print: 10.000000\n"
              "tessary: script print: released\n");
}
