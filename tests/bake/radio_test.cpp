// The baker's commands, creation and destruction without GL, and the average of a view.
#include "bake/radio.h"

#include <gtest/gtest.h>

#include <vector>

#include "bake/sample_views.h"
#include "command_helper.h"
#include "core/engine.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t kindRadio = 10;

// A size x size view of one colour, RGB rows without padding.
std::vector<uint8_t> uniformView(int size, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; ++i) pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

}  // namespace

// The dark level is compared with each channel's mean, but the gain is then applied to all three:
// with level 50, the 60 in {60, 10, 0} also doubles the 10. The result is cut down to a whole
// number, so 3 * 0.5 gives 1.
TEST(RadioAverage, AUniformViewGivesItsColourWithTheGainWhenBrighterThanTheDarkLevel) {
    struct Case {
        uint8_t r, g, b;
        int32_t darkLevel;
        float litPower;
        uint8_t expected[3];
    } cases[] = {
        {20, 40, 60, 1, 4, {80, 160, 240}},
        {1, 1, 1, 1, 4, {1, 1, 1}},          // no mean above the dark level: no gain
        {0, 0, 2, 1, 4, {0, 0, 8}},          // one channel above it is enough
        {100, 10, 0, 1, 4, {255, 40, 0}},    // clipped at 255
        {40, 10, 0, 50, 2, {40, 10, 0}},
        {60, 10, 0, 50, 2, {120, 20, 0}},
        {3, 5, 7, 0, 0.5f, {1, 2, 3}},       // truncated
        {90, 90, 90, 1, -1, {0, 0, 0}},      // values not above 0 become 0
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> view = uniformView(8, c.r, c.g, c.b);
        // No case expects a 7, so a channel that averageView leaves unwritten fails the test.
        uint8_t colour[3] = {7, 7, 7};
        averageView(view.data(), 8 * 3, 8, c.darkLevel, c.litPower, colour);
        EXPECT_EQ(colour[0], c.expected[0]) << int(c.r);
        EXPECT_EQ(colour[1], c.expected[1]) << int(c.g);
        EXPECT_EQ(colour[2], c.expected[2]) << int(c.b);
    }
}

TEST(RadioAverage, MeansCountEveryPixelOfTheViewOnly) {
    // A 4 x 4 view inside wider rows: its left half 200, its right half 0; beyond it 255.
    const int size = 4, rowPixels = 6;
    // Each row is 18 bytes, of which the view uses the first 12. If the 255s beyond it were
    // counted, the mean would be 910 / 6 = 151 instead of 100.
    std::vector<uint8_t> rows(size * rowPixels * 3, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int c = 0; c < 3; ++c) rows[(y * rowPixels + x) * 3 + c] = x < 2 ? 200 : 0;
    uint8_t colour[3];
    // No mean can exceed a dark level of 255, so the gain of 4 stays out of the result.
    averageView(rows.data(), rowPixels * 3, size, 255, 4, colour);
    EXPECT_EQ(colour[0], 100);
    EXPECT_EQ(colour[2], 100);
}

class RadioCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The objects take slots 0 to 2, the numbers that the per-object commands below refer to.
        for (int i = 0; i < 3; ++i) e.table.objects.create(e);
    }
    Sent radio(const char *name, std::initializer_list<float> a = {}) { return send(e, kindRadio, name, a); }
    cObject &object(int i) { return *e.table.objects.at(i); }

    Engine e;
};

// Even a made-up name counts as recognised while there is no baker; once one exists, an unknown
// name such as "bake" is refused.
TEST_F(RadioCommands, WithoutABakerTheyAreRecognisedAndDoNothing) {
    for (const char *name : {"calc", "lmsize", "polydiv", "anything"}) {
        const Sent sent = radio(name, {7, 7});
        EXPECT_TRUE(sent.recognised) << name;
        EXPECT_EQ(sent.result, 0) << name;
    }
    // The depth is still 1 although "polydiv" was sent with 7.
    EXPECT_EQ(object(0).lightMapDepth, 1);
}

TEST_F(RadioCommands, NewSetsEveryObjectsAngleAndDepthAndTheCommandsChangeThem) {
    // Values set before the baker exists do not survive its creation: 30 becomes 120 and 5 becomes
    // 1.
    object(1).lightMapAngle = 30;
    object(1).lightMapDepth = 5;
    EXPECT_EQ(send(e, kindNew, "cRadio").result, 1);
    ASSERT_NE(e.baker, nullptr);
    EXPECT_EQ(object(1).lightMapAngle, 120);
    EXPECT_EQ(object(1).lightMapDepth, 1);

    // The commands for all objects come first, because they would overwrite the per-object ones.
    // The angle is truncated, 90.7 to 90; slot 2 then gets its own angle and slot 0 its own depth,
    // so slot 2 still shows the common depth of 3.
    radio("lmangle", {90.7f});
    radio("polydiv", {3});
    radio("lmoangle", {2, 45});
    radio("polyodiv", {0, 2});
    EXPECT_EQ(object(0).lightMapAngle, 90);
    EXPECT_EQ(object(1).lightMapAngle, 90);
    EXPECT_EQ(object(2).lightMapAngle, 45);
    EXPECT_EQ(object(0).lightMapDepth, 2);
    EXPECT_EQ(object(2).lightMapDepth, 3);
    for (const float slot : {5.0f, -1.0f, 400.0f}) {
        const Sent sent = radio("polyodiv", {slot, 4});
        EXPECT_TRUE(sent.recognised) << "an empty or unknown slot: nothing happens";
    }
    EXPECT_FALSE(radio("bake").recognised);
}

TEST_F(RadioCommands, SettingsTakeTheirArguments) {
    send(e, kindNew, "cRadio");
    // The reference stays bound to the same baker, so the checks after the commands read the
    // changed values.
    const cRadio &r = *e.baker;
    EXPECT_EQ(r.lightMapSize, 256);
    EXPECT_EQ(r.viewSize, 64);
    EXPECT_FLOAT_EQ(r.litPower, 4);
    EXPECT_EQ(r.darkLevel, 1);
    EXPECT_TRUE(r.saveMode);
    // The size is truncated to 128, not rounded to 129, whereas litpower keeps its fraction.
    radio("lmsize", {128.9f});
    radio("scrsize", {32});
    radio("litpower", {2.5f});
    radio("darklevel", {9});
    radio("savemode", {0.5f});
    EXPECT_EQ(r.lightMapSize, 128);
    EXPECT_EQ(r.viewSize, 32);
    EXPECT_FLOAT_EQ(r.litPower, 2.5f);
    EXPECT_EQ(r.darkLevel, 9);
    EXPECT_FALSE(r.saveMode) << "0.5 truncates to 0";
    // "lowshadow" writes the same setting as "darklevel", so it replaces the 9.
    radio("lowshadow", {3});
    EXPECT_EQ(r.darkLevel, 3);
}

TEST_F(RadioCommands, DestroyingTheBakerRestoresTheCameraAndSwitchesOfItsCreation) {
    e.cameraTranslation = {1, 2, 3};
    e.lightMaps = true;
    // "cRad" creates a baker just as "cRadio" does, and the baker remembers the camera at (1, 2,
    // 3) and light maps on.
    send(e, kindNew, "cRad");
    e.cameraTranslation = {9, 9, 9};
    e.lightMaps = false;
    e.fogOn = true;
    // The old baker has to restore its state before the new one saves. In the other order the new
    // baker would remember (9, 9, 9), and the delete below would bring back z = 9 instead of 3.
    send(e, kindNew, "cRadio");  // the old baker is destroyed first
    EXPECT_EQ(e.cameraTranslation.x, 1);
    EXPECT_TRUE(e.lightMaps);
    e.cameraTranslation = {5, 5, 5};
    EXPECT_EQ(send(e, kindDelete, "cRadio").result, 1);
    EXPECT_EQ(e.baker, nullptr);
    EXPECT_EQ(e.cameraTranslation.z, 3);
    EXPECT_TRUE(e.fogOn) << "fog is not among the saved switches";
}
