// Texture graphics without GL, on the fixed-step clock: the commands, texture animation
// through the list and scrolling of the texture coordinates, and what bad numbers do.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "command_helper.h"
#include "core/clock.h"
#include "core/engine.h"
#include "effects/texgfx.h"
#include "scene/mesh_builders.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Goes with commands to a live instance; creation, deletion and status use their own kinds and
// pass the type name instead.
constexpr uint8_t kindTexgfx = 2;

class TexgfxTest : public ::testing::Test {
protected:
    // Object 0: one group of three vertices with texture coordinates and one face set, active.
    // Texture entries 3, 4 and 5 are in use.
    void SetUp() override {
        // The clock is shared by the whole process, so it is set before anything reads it, and
        // TearDown hands it back to wall time for later tests.
        clock::useFixedStep(10);
        e.now = static_cast<int32_t>(clock::now());
        const int slot = e.table.objects.create(e);
        object = e.table.objects.at(slot);
        addGroup(*object, makeGroup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
        object->groups[0].texCoords = {{0, 0}, {1, 0}, {0, 1}};
        object->active = true;
        // Only the flag is set, with no upload: the animation reads `loaded` to decide whether a
        // list entry may be used.
        for (int i : {3, 4, 5}) e.textures[i].loaded = true;
        instance = send(e, kindNew, "cTexgfx", {0}).result;
    }
    void TearDown() override { clock::useWallClock(); }

    // The per-frame update at tick `at`, on the fixed-step clock.
    void updateAt(int at) {
        while (static_cast<int>(clock::now()) < at) clock::advanceFrame();
        // Ticks skipped on the way get no update, so going from 20 to 120 is one updateTexgfx call
        // that sees 100 ms pass.
        e.now = static_cast<int32_t>(clock::now());
        updateTexgfx(e);
    }
    // A command to the fixture's instance, or to instance `index`.
    Sent command(const char *name, std::initializer_list<float> a = {}, int index = -2) {
        // A default argument can't name the member `instance`, so -2 stands for it; -1 stays free
        // as a real, bad index.
        return sendTo(e, kindTexgfx, index == -2 ? instance : index, name, a);
    }
    // Looked up on each call, so it follows `instance` when a test replaces it; the slot must be
    // occupied, since the pointer is dereferenced unchecked.
    cTexgfx &t() { return *e.table.texgfx.at(instance); }
    FaceSet &set() { return object->groups[0].faceSets[0]; }

    Engine e;
    cObject *object = nullptr;
    int instance = -1;
};

}  // namespace

TEST_F(TexgfxTest, CommandsConfigureTheInstance) {
    // The fixture's instance holds slot 0, so this one gets slot 1.
    EXPECT_EQ(send(e, kindNew, "cTexgfx", {300}).result, 1);
    EXPECT_EQ(e.table.texgfx.at(1)->object, 44) << "the low 8 bits of 300";
    command("defobj", {2, 3, 4});
    EXPECT_EQ(t().object, 2);
    EXPECT_EQ(t().group, 3);
    EXPECT_EQ(t().faceSet, 4);
    command("shift", {0.25f, -0.5f, 30});
    EXPECT_TRUE(t().shifting);
    EXPECT_FLOAT_EQ(t().shiftU, 0.25f);
    EXPECT_FLOAT_EQ(t().shiftV, -0.5f);
    EXPECT_EQ(t().shiftPeriod, 30);
    command("change", {70});
    EXPECT_TRUE(t().animating);
    EXPECT_EQ(t().changePeriod, 70);
    command("position", {1, 2, 3});
    EXPECT_TRUE(t().rendering);
    command("angle", {10, 20, 30});
    EXPECT_FLOAT_EQ(t().cameraAngles.y, 20);
    command("reflect", {100, 7, 45});
    EXPECT_EQ(t().renderPeriod, 100);
    EXPECT_EQ(t().fieldOfView, 45);
    command("target", {999});
    EXPECT_EQ(t().mode, 1) << "without cube maps in the GL extensions every target is mode 1";

    for (const char *name : {"size", "jump", "resize"}) {
        const Sent sent = command(name, {5});
        EXPECT_TRUE(sent.recognised) << name;
        EXPECT_EQ(sent.result, 0) << name;
    }
    EXPECT_TRUE(command("active", {1}, 150).recognised) << "an empty slot";
    command("active", {1});
    // Status answers to "cTextgfx", with an extra t, while creation and deletion use "cTexgfx";
    // the two checks pin both spellings.
    EXPECT_EQ(send(e, kindStatus, "cTextgfx", {0}).result, 1);
    EXPECT_FALSE(send(e, kindStatus, "cTexgfx", {0}).recognised);
}

TEST_F(TexgfxTest, AnimationPutsTheListIntoTheTextureOfTheMode) {
    // The member pointer lets one loop check a different texture field per row; mode 3 has two
    // rows because it writes both bumpTexture and bumpInverse.
    struct Case {
        int mode;
        int16_t FaceSet::*field;
    };
    for (const Case &c : {Case{0, &FaceSet::baseTexture}, Case{2, &FaceSet::lightMap}, Case{4, &FaceSet::normalMap},
                          Case{1003, &FaceSet::baseTexture}, Case{3, &FaceSet::bumpInverse},
                          Case{3, &FaceSet::bumpTexture}}) {
        // A fresh instance on a clock started again, and a face set without textures.
        send(e, kindDelete, "cTexgfx", {static_cast<float>(instance)});
        // updateAt only moves forward: without the restart the clock would still stand at 240 from
        // the previous row and updateAt(10) would run at that tick.
        clock::useFixedStep(10);
        e.now = 0;
        instance = send(e, kindNew, "cTexgfx", {0}).result;
        set().baseTexture = set().lightMap = set().normalMap = set().bumpTexture = set().bumpInverse = 0;
        // Set directly, because the "target" command would give mode 1 here.
        t().mode = c.mode;
        command("addtex", {3});
        command("addtex", {4});
        command("change", {100});
        command("active", {1});
        updateAt(10);
        EXPECT_EQ(set().*c.field, 0) << "mode " << c.mode << ": the first change comes after tick 10";
        updateAt(20);
        EXPECT_EQ(set().*c.field, 3) << "mode " << c.mode;
        // The elapsed time must exceed the period: 120 - 20 = 100 is not enough, while 130 - 20 =
        // 110 is.
        updateAt(120);
        EXPECT_EQ(set().*c.field, 3) << "mode " << c.mode << ": not before 100 ms have passed";
        updateAt(130);
        EXPECT_EQ(set().*c.field, 4) << "mode " << c.mode;
        // 240 - 130 = 110 ms brings the third change, which wraps from the second entry back to
        // the first.
        updateAt(240);
        EXPECT_EQ(set().*c.field, 3) << "mode " << c.mode << ": the list starts again";
    }
}

TEST_F(TexgfxTest, FreedTexturesAndAnEmptyListChangeNothing) {
    set().baseTexture = 5;
    // With a period of 10, the 20 ms between the updates below make a change due at each one.
    command("change", {10});
    command("active", {1});
    updateAt(30);
    EXPECT_EQ(set().baseTexture, 5) << "an empty list";
    command("addtex", {3});
    command("addtex", {0});
    e.textures[3].loaded = false;
    updateAt(50);
    EXPECT_EQ(set().baseTexture, 5) << "a freed entry is passed over";
    // The freed entry used up its turn at tick 50, so this change reaches the second entry, 0,
    // which clears the texture instead of being skipped.
    updateAt(70);
    EXPECT_EQ(set().baseTexture, 0) << "0 is no texture";
}

TEST_F(TexgfxTest, ScrollingMovesEveryCoordinateOnItsPeriod) {
    command("shift", {0.01f, 0.5f, 50});
    command("active", {1});
    // A reference, so each check reads the coordinates as the last update left them.
    const auto &coords = object->groups[0].texCoords;
    updateAt(10);
    EXPECT_FLOAT_EQ(coords[1].s, 1);
    updateAt(20);
    // The shift is added to every vertex and not wrapped at 1: s goes from 1 to 1.01 and t from 1
    // to 1.5.
    EXPECT_FLOAT_EQ(coords[1].s, 1.01f);
    EXPECT_FLOAT_EQ(coords[2].t, 1.5f);
    EXPECT_FLOAT_EQ(coords[0].s, 0.01f);
    updateAt(70);
    EXPECT_FLOAT_EQ(coords[1].s, 1.01f) << "50 ms after tick 20 have not passed";
    // 80 - 20 = 60 ms exceeds 50, yet adds just one shift of 0.01: the step does not grow with the
    // time elapsed.
    updateAt(80);
    EXPECT_FLOAT_EQ(coords[1].s, 1.02f);
}

TEST_F(TexgfxTest, NothingHappensWithoutItsObjectGroupAndFaceSet) {
    // Period 0 makes a shift due on every update, so a row that wrongly passed would show at once
    // as s = 2.
    command("shift", {1, 1, 0});
    command("addtex", {3});
    command("active", {1});
    // The numbers are floats because command() takes a braced list of float, where an int variable
    // would be a narrowing error.
    struct Case {
        const char *what;
        float object, group, faceSet;
        bool objectActive;
    };
    const Case cases[] = {
        {"object inactive", 0, 0, 0, false}, {"empty object slot", 7, 0, 0, true},
        {"object beyond the range", 300, 0, 0, true}, {"negative object", -1, 0, 0, true},
        {"group beyond the mesh", 0, 1, 0, true}, {"face set beyond the group", 0, 0, 1, true},
        {"negative face set", 0, 0, -1, true},
    };
    // Raised by 20 before each update, so the seven rows run at ticks 40 to 160 and the final
    // check at 180.
    int at = 20;
    for (const Case &c : cases) {
        command("defobj", {c.object, c.group, c.faceSet});
        object->active = c.objectActive;
        updateAt(at += 20);
        EXPECT_FLOAT_EQ(object->groups[0].texCoords[1].s, 1) << c.what;
        EXPECT_EQ(set().baseTexture, 0) << c.what;
    }
    // The last row left the object active, so restoring the three indices is enough. The result of
    // 2 is 1 plus a single shift, so the refused updates were not saved up.
    command("defobj", {0, 0, 0});
    updateAt(at += 20);
    EXPECT_FLOAT_EQ(object->groups[0].texCoords[1].s, 2) << "and with all three it works";
}

TEST_F(TexgfxTest, BadNumbersAreRefused) {
    for (int i = 0; i < 205; ++i) command("addtex", {3});
    EXPECT_EQ(t().textureCount, maxTexgfxTextures) << "the list stops at 199";
    // A second instance with an empty list: on the full one, a count that stays put would not show
    // that the index was refused.
    const int other = send(e, kindNew, "cTexgfx", {0}).result;
    for (float index : {-1.0f, 255.0f, 1e9f}) command("addtex", {index}, other);
    EXPECT_EQ(e.table.texgfx.at(other)->textureCount, 0) << "indices outside the texture table";

    command("change", {-5});
    command("shift", {NAN, 0, -1});
    // 40000 - 65536 = -25536, so the period ends at 10 like the plainly negative ones above.
    command("reflect", {40000, 0, 200});  // 40000 wraps to a negative 16-bit period
    EXPECT_EQ(t().changePeriod, 10);
    EXPECT_EQ(t().shiftPeriod, 10);
    EXPECT_FLOAT_EQ(t().shiftU, 0);
    EXPECT_EQ(t().renderPeriod, 10);
    EXPECT_EQ(t().fieldOfView, -1);
    command("position", {INFINITY, 0, 0});
    command("angle", {0, NAN, 0});
    EXPECT_FLOAT_EQ(t().cameraPosition.x, 0);
    EXPECT_FLOAT_EQ(t().cameraAngles.y, 0);
    // Zero is accepted for both the period and the field of view, unlike the negative period and
    // the 200 above.
    command("reflect", {0, 0, 0});
    EXPECT_EQ(t().renderPeriod, 0) << "period 0: every frame";
    EXPECT_EQ(t().fieldOfView, 0);
}
