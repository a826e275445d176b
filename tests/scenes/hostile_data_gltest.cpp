// A whole run on a data folder made to harm: an image that is another format, a size bomb,
// an oversized program file, a glyph file that is a FIFO and a screenshot name that is a
// link out of the folder. The program runs its script to the end, says what it refused,
// each with its reason, and writes nothing outside the folder.
#include <sys/stat.h>

#include <filesystem>

#include "core/exit_status.h"
#include "gl_fixture.h"
#include "resources/test_images.h"

using namespace tessary::testing;

TEST(HostileDataFolder, RunsToTheEndAndWritesOnlyInsideTheFolder) {
    TempFolder data, outside;
    data.write("notpng.png", "GIF89a\x40\0\x40\0\x80\0\0");
    // A PNG header declaring 65000 x 65000 (its CRC wrong as well: refused either way).
    data.write("bomb.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xfd\xe8\0\0\xfd\xe8\x08\x02\0\0\0\0\0\0\0", 33));
    data.write("big.vp", "!!ARBvp1.0\nEND");
    std::filesystem::resize_file(data.path() + "big.vp", (1 << 20) + 1);
    ASSERT_EQ(mkfifo((data.path() + "FONT.fnt").c_str(), 0600), 0);
    std::filesystem::create_symlink(outside.path() + "stolen.png", data.path() + "screen1.png");
    data.write("script.txt",
               "scene color (0, 1, 0);\n"
               "a = load(\"notpng\");\n"
               "b = load(\"bomb\");\n"
               "c = load(\"big\");\n"
               "print a + b;\n"
               "print c;\n"
               "sleep 200;\n"
               "scene save;\n"
               "scene stop;\n");
    std::string output;
    // The refused files are errors of the statements that load them: the run ends failed.
    EXPECT_EQ(runProgram("--batch --frames 3000 --data " + data.path(), output), tessary::exitScriptError);
    EXPECT_NE(output.find(data.path() + "FONT.fnt: not a regular file, not read"), std::string::npos) << output;
    EXPECT_NE(output.find("script.txt:2: loading \"notpng\": notpng.png: neither a PNG nor a JPEG image, not loaded"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("script.txt:3: loading \"bomb\": bomb.png: IHDR: CRC error, not loaded"), std::string::npos)
        << output;
    EXPECT_NE(output.find("script.txt:4: loading \"big\": big.vp: larger than 1 MiB, not read"), std::string::npos)
        << output;
    EXPECT_NE(output.find("script print: 0.000000\n"), std::string::npos) << "both images refused: " << output;
    EXPECT_NE(output.find("script print: -1.000000\n"), std::string::npos) << "no program: " << output;
    EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "nothing written through the link";
    const Colour shot = pixelOfImage(data.path() + "screen2.png", 600, 400);
    EXPECT_EQ(shot.g, 255) << "the shot took the next free name";
}
