// Real key presses reach the camera: the program runs a script under the X server, xdotool
// types into its window, and the script's status queries print where the camera went.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gl_fixture.h"

using namespace tessary::testing;

TEST(Keys, ArrowKeysWalkAndTurnTheCameraAsTheKeyTableSays) {
    TempFolder data;
    data.write("script.txt",
               "scene color (0, 0, 0.5);\n"
               "scene speed (10, 5);\n"
               "print \"ready\";\n"
               "while (status cCamPZ(0) == 0) sleep 20;\n"
               "while (status cCamRY(0) < 10) sleep 20;\n"
               "print status cCamPZ(0);\n"
               "print status cCamRY(0);\n"
               "print status keystate(39);\n"
               "scene stop;\n");
    const std::string output = data.path() + "output.txt";
    // The frame limit ends the run should the keys never arrive.
    const std::string command = "sh -c '" + std::string(TESSARY_PROGRAM) + " --batch --frames 3000 --data " +
                                data.path() + " > " + output + " 2>&1 & program=$!; " +
                                "for i in $(seq 200); do grep -q ready " + output + " && break; sleep 0.05; done; " +
                                "xdotool search --sync --name \"^Tessary$\" windowfocus --sync; " +
                                "xdotool key Up; xdotool key Right Right; wait $program'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    EXPECT_EQ(text.str(),
              "Tessary Engine 2.02: script print: ready\n"
              "Tessary Engine 2.02: script print: 10.000000\n"   // the up arrow walks forward 10
              "Tessary Engine 2.02: script print: 10.000000\n"   // two right turns of 5 degrees
              "Tessary Engine 2.02: script print: 1.000000\n");  // the last key was the right arrow
}
