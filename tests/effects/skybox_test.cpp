// The sky box's commands without GL: one instance, its defaults, sizes, rotation and colour.
#include <gtest/gtest.h>

#include <functional>

#include "command_helper.h"
#include "core/engine.h"
#include "effects/skybox.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

}  // namespace

// Creation succeeds once and then returns 0 until the sky box is deleted. Status gives 0 for the
// new one because it exists but is not active yet.
TEST(Skybox, OneInstanceWithHalfTheFarDistance) {
    Engine e;
    const Sent early = send(e, skyboxKind, "size", {101});
    EXPECT_TRUE(early.recognised);
    EXPECT_EQ(early.result, 0) << "no sky box yet: nothing happens";
    EXPECT_EQ(send(e, kindNew, "cSkybox", {-1}).result, 1);
    EXPECT_EQ(send(e, kindNew, "cSkybox", {-1}).result, 0) << "there is one already";
    EXPECT_EQ(e.table.skybox.instance->halfSize, 4000);
    EXPECT_EQ(send(e, kindStatus, "cSkybox", {-1}).result, 0);
    EXPECT_EQ(send(e, kindDelete, "cSkybox", {-1}).result, 1);
    EXPECT_EQ(e.table.skybox.instance, nullptr);
    // Must be set before the sky box is created, since the size is taken from it at that moment:
    // 1001 / 2 gives 500.
    e.farClip = 1001;
    send(e, kindNew, "cSkybox", {-1});
    EXPECT_EQ(e.table.skybox.instance->halfSize, 500) << "the far distance at creation, integer halved";
}

TEST(Skybox, Commands) {
    struct Row {
        const char *name;
        std::initializer_list<float> args;
        std::function<bool(const cSkybox &)> effect;
    };
    // Sizes are whole edge lengths stored as halves, rounded toward zero: 101 gives 50 and -101.9
    // gives -50. "color" ignores its fourth value, so alpha stays 1. "active" looks at the integer
    // part, so 0.9 is off and -1 is on.
    const Row rows[] = {
        {"size", {101}, [](const cSkybox &s) { return s.halfSize == 50; }},
        {"size", {-101.9f}, [](const cSkybox &s) { return s.halfSize == -50; }},
        {"resize", {8}, [](const cSkybox &s) { return s.halfSize == 4; }},
        {"rotation", {10, 20, 30}, [](const cSkybox &s) { return s.rotation[0] == 10 && s.rotation[2] == 30; }},
        {"color", {0.5f, 0.25f, 1, 0.3f}, [](const cSkybox &s) { return s.color[1] == 0.25f && s.color[3] == 1; }},
        {"active", {0.9f}, [](const cSkybox &s) { return !s.active; }},
        {"active", {-1}, [](const cSkybox &s) { return s.active; }},
    };
    for (const Row &row : rows) {
        // Each row starts from the defaults, so its check cannot pass because of an earlier row.
        Engine e;
        send(e, kindNew, "cSkybox", {-1});
        const Sent sent = send(e, skyboxKind, row.name, row.args);
        EXPECT_TRUE(sent.recognised) << row.name;
        EXPECT_EQ(sent.result, 0) << row.name;
        EXPECT_TRUE(row.effect(*e.table.skybox.instance)) << row.name << " " << *row.args.begin();
    }
}
