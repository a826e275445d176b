// The decoders on PNG and JPEG files that other programs wrote, as Debian packages ship
// them (installed by scripts/setup.sh: libpng-dev, cmake, eterm). No display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "resources/image_decode.h"

using namespace tessary;

TEST(RealImageFiles, DecodeAtTheirDeclaredSizes) {
    struct Case {
        const char *path;
        int width, height, channels;
    };
    const Case cases[] = {
        {"/usr/share/doc/libpng-dev/examples/pngtest.png", 91, 69, 4},                  // RGBA, interlaced
        {"/usr/share/cmake-3.25/Templates/Windows/Logo.png", 150, 150, 4},              // palette, transparency
        {"/usr/share/cmake-3.25/Templates/Windows/SplashScreen.png", 620, 300, 4},      // 2-bit palette
        {"/usr/share/cmake-3.25/Templates/Windows/SmallLogo.png", 30, 30, 4},           // grey and alpha
        {"/usr/share/Eterm/pix/scale/Neopolis-horizon.jpg", 495, 325, 3},               // baseline JPEG
        {"/usr/share/Eterm/pix/tile/circuit.jpg", 300, 231, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        FILE *file = std::fopen(c.path, "rb");
        ASSERT_NE(file, nullptr) << "missing: scripts/setup.sh installs the package that ships it";
        Image image;
        const bool decoded = decodeImage(file, maxImageSide, image);
        std::fclose(file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.channels, c.channels);
        ASSERT_EQ(image.pixels.size(), size_t(c.width) * c.height * c.channels);
        // A picture, not a fill (palette files hold only a few values).
        const std::set<uint8_t> values(image.pixels.begin(), image.pixels.end());
        EXPECT_GE(values.size(), 4u);
    }
}
