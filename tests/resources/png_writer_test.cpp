// PNG writing: what is written reads back as the same pixels, for every channel count.
// No display.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/engine.h"
#include "resources/image.h"
#include "resources/png_writer.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

TEST(PngWriter, WrittenImagesReadBackUnchanged) {
    for (const int channels : {1, 3, 4})
    for (const PngRows rows : {PngRows::adaptive, PngRows::unfiltered}) {
        SCOPED_TRACE(channels);
        SCOPED_TRACE(rows == PngRows::adaptive ? "adaptive" : "unfiltered");
        TempFolder data;
        Engine e;
        e.dataFolder = data.path();
        // 64 x 64 (no rescale on reading), every byte different from its neighbours, so a
        // flipped or shifted row shows.
        Image written{{}, 64, 64, channels};
        for (size_t i = 0; i < 64u * 64u * channels; ++i) written.pixels.push_back(static_cast<uint8_t>(i * 7 + i / 64));
        FILE *file = std::fopen((data.path() + "out.png").c_str(), "wb");
        ASSERT_TRUE(writePng(file, written, 6, rows));
        std::fclose(file);

        Image read;
        ASSERT_TRUE(readImage(e, "out", read));
        EXPECT_EQ(read.channels, channels);
        EXPECT_EQ(read.pixels, written.pixels);
    }
}

TEST(PngWriter, RefusesMalformedImages) {
    TempFolder data;
    FILE *file = std::fopen((data.path() + "out.png").c_str(), "wb");
    EXPECT_FALSE(writePng(file, Image{{1, 2, 3}, 2, 2, 3}, 6));  // too few bytes
    EXPECT_FALSE(writePng(file, Image{{1, 2}, 1, 1, 2}, 6));     // no such channel count
    EXPECT_FALSE(writePng(nullptr, Image{{1, 2, 3}, 1, 1, 3}, 6));
    std::fclose(file);
}
