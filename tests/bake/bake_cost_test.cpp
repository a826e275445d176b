// The estimate of a bake's cost and the budget that refuses it.
#include "bake/bake_cost.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(BakeCost, ViewsAndMemoryAddUpAsDocumented) {
    // 2 triangles at depth 1 take 6 views; a light map of 16 x 16 texels is a texture of
    // 1365 bytes with its mipmaps and a file of at most 768, painted in 1024 bytes; 18 bytes
    // of sample colours; a window of 100 x 10 read back in 3000; 1000 held already.
    const BakeCost cost = estimateBake({{2, 1}}, {16, 64, 100, 10, 1000});
    EXPECT_EQ(cost.views, 6);
    EXPECT_DOUBLE_EQ(cost.work, 6);
    EXPECT_EQ(cost.bytes, 1000u + 1365 + 768 + 1024 + 18 + 3000);
}

TEST(BakeCost, TheBudgetRefusesTooManyViewsOrTooMuchMemoryAndSaysBoth) {
    struct Case {
        const char *what;
        std::vector<BakeFaceSet> faceSets;
        int32_t lightMapSize, viewSize;
        bool refused;
        const char *says;  // in the message when refused
    } cases[] = {
        {"a quad at depth 8", {{2, 8}}, 256, 64, false, ""},
        {"32 triangles at depth 8", {{32, 8}}, 256, 64, true, "about 2097120 sample views of 64 x 64 pixels (at most 1000000)"},
        {"views of 128 count four times", {{2, 8}, {2, 8}}, 256, 128, true, "about 1048560 sample"},
        {"small views count once", {{2, 8}, {2, 8}}, 256, 16, false, ""},
        {"seven light maps of 4096", std::vector<BakeFaceSet>(7, {2, 1}), 4096, 64, false, ""},
        {"seven light maps of 8192", std::vector<BakeFaceSet>(7, {2, 1}), 8192, 64, true, "3993 MiB of memory (at most 2048 MiB)"},
        {"one light map of 16384", {{2, 1}}, 16384, 64, true, "3161 MiB of memory (at most 2048 MiB)"},
    };
    for (const Case &c : cases) {
        const std::string message = bakeRefusal(estimateBake(c.faceSets, {c.lightMapSize, c.viewSize, 1200, 800, 0}));
        EXPECT_EQ(!message.empty(), c.refused) << c.what << ": " << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    }
}
