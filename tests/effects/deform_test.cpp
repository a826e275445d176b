// Deformers without GL: scale, colour, spin and move after k ticks against worked-out values,
// two deformers on one object, objects that are missing or inactive, the generic rows.
#include <gtest/gtest.h>

#include "command_helper.h"
#include "effects/deform.h"
#include "effects/surface_builders.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

constexpr uint8_t deformKind = 9;

// An active object of one triangle in two face sets, grey and opaque, then black at 0.3.
int addTriangleObject(Engine &e) {
    MeshGroup group = makeGroup({{1, 1, 1}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2});
    group.faceSets.push_back(group.faceSets[0]);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1}, black[4] = {0, 0, 0, 0.3f};
    std::copy_n(grey, 4, group.faceSets[0].diffuse);
    std::copy_n(black, 4, group.faceSets[1].diffuse);
    return addObject(e, {std::move(group)});
}

void expectVec3(Vec3 actual, Vec3 expected, const char *what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

}  // namespace

TEST(Deform, AfterThreeTicksEachAnimationHasItsWorkedOutValue) {
    Engine e;
    e.now = 0;
    const int slot = addTriangleObject(e);
    ASSERT_EQ(send(e, kindNew, "cDeform", {float(slot)}).result, 0);
    send(e, deformKind, "speed", {0, 20});
    send(e, deformKind, "scale", {0, 1, 0, 2, 0.5f});
    send(e, deformKind, "blend", {0, 0.1f, -0.1f, 0.2f, -0.25f});
    send(e, deformKind, "spin", {0, 0, 10, 5});
    send(e, deformKind, "position", {0, 1, 2, 3});
    send(e, deformKind, "active", {0, 1});
    // Ticks at 10 (the first, set at creation), 30 and 50 ms of six 10 ms passes.
    runPasses(e, 6, updateDeformers);
    const cObject &object = *e.table.objects.at(slot);

    // Factors 1.5, 2, 2.5 in x and 2.5, 3, 3.5 in z; the zero y factor is never stepped.
    expectVec3(object.groups[0].positions[0], {1.5f * 2 * 2.5f, 0, 2.5f * 3 * 3.5f}, "vertex 0");
    expectVec3(object.groups[0].positions[1], {2 * 1.5f * 2 * 2.5f, 0, 0}, "vertex 1");
    expectVec3(object.localBox.corners[1], {15, 0, 26}, "the box follows the mesh");

    const float *first = object.groups[0].faceSets[0].diffuse, *second = object.groups[0].faceSets[1].diffuse;
    const float firstExpected[4] = {0.8f, 0.2f, 1.1f, 0.25f}, secondExpected[4] = {0.8f, 0.2f, 1.1f, 0.3f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(first[i], firstExpected[i], 1e-6) << "first face set, channel " << i;
        EXPECT_NEAR(second[i], secondExpected[i], 1e-6) << "second face set takes red, green and blue, " << i;
    }
    EXPECT_TRUE(object.hasTransparency) << "the alpha operation with 0.25";

    expectVec3(object.rotation, {0, 30, -15}, "z spin subtracted");
    expectVec3(object.position, {3, 6, -9}, "z move subtracted");
    expectVec3({object.matrix[12], object.matrix[13], object.matrix[14]}, {3, 6, -9}, "matrix rebuilt");
    EXPECT_TRUE(object.update);
}

TEST(Deform, TwoDeformersOnOneObjectAddUp) {
    Engine e;
    e.now = 0;
    const int slot = addTriangleObject(e);
    send(e, kindNew, "cDeform", {float(slot)});
    send(e, kindNew, "cDeform", {float(slot)});
    send(e, deformKind, "spin", {0, 0, 10, 0});
    send(e, deformKind, "spin", {1, 0, 5, 0});
    send(e, deformKind, "position", {1, 1, 0, 0});
    send(e, deformKind, "active", {0, 1});
    send(e, deformKind, "active", {1, 1});
    runPasses(e, 2, updateDeformers);
    const cObject &object = *e.table.objects.at(slot);
    EXPECT_FLOAT_EQ(object.rotation.y, 30);
    EXPECT_FLOAT_EQ(object.position.x, 2);
}

TEST(Deform, ObjectsThatAreMissingOrInactiveStayAsTheyAre) {
    struct Row {
        const char *what;
        float object;
        void (*change)(Engine &, int slot);
    };
    const Row rows[] = {
        {"an inactive object", 0, [](Engine &e, int slot) { e.table.objects.at(slot)->active = false; }},
        {"a deleted object", 0, [](Engine &e, int slot) { deleteObject(e, slot); }},
        {"an empty slot", 5, [](Engine &, int) {}},
        {"an index past 16 bits, not wrapped to 0", 65536, [](Engine &, int) {}},
        {"an object without groups", 0, [](Engine &e, int slot) {
             e.table.objects.at(slot)->groups = std::vector<MeshGroup>();
             e.table.objects.at(slot)->groupCount = 0;
         }},
    };
    for (const Row &row : rows) {
        Engine e;
        e.now = 0;
        const int slot = addTriangleObject(e);
        send(e, kindNew, "cDeform", {row.object});
        send(e, deformKind, "blend", {0, 1, 1, 1, 1});
        send(e, deformKind, "spin", {0, 1, 1, 1});
        send(e, deformKind, "scale", {0, 2, 2, 2, 0});
        send(e, deformKind, "active", {0, 1});
        row.change(e, slot);
        runPasses(e, 3, updateDeformers);
        if (const cObject *object = e.table.objects.at(slot); object && !object->groups.empty()) {
            EXPECT_EQ(object->rotation.x, 0) << row.what;
            EXPECT_EQ(object->groups[0].positions[1].x, 2) << row.what;
            EXPECT_EQ(object->groups[0].faceSets[0].diffuse[0], 0.5f) << row.what;
        }
    }
}

TEST(Deform, NewDeleteAndStatus) {
    Engine e;
    EXPECT_EQ(send(e, kindNew, "cDeform", {0}).result, 0);
    EXPECT_EQ(send(e, kindNew, "cDeform", {0}).result, 1);
    send(e, deformKind, "active", {1, 1});
    EXPECT_EQ(send(e, kindStatus, "cDeform", {1}).result, 1);
    send(e, deformKind, "object", {1, 4, 250});
    EXPECT_EQ(e.table.deformers.at(1)->object, 4);
    EXPECT_EQ(e.table.deformers.at(1)->period, 250);
    EXPECT_FALSE(send(e, deformKind, "twist", {1}).recognised);
    EXPECT_EQ(send(e, kindDelete, "cDeform", {1}).result, 1);
    EXPECT_EQ(e.table.deformers.at(1), nullptr);
    EXPECT_EQ(e.table.deformers.count, 1);
}

TEST(Deform, BelowAlphaOneTheFirstFaceSetFadesInTheTransparentPassAndReturnsAtOne) {
    struct Row {
        bool ownTransparency;  // the set's pass before the fade (a texture with alpha, say)
    };
    for (const Row row : {Row{false}, Row{true}}) {
        Engine e;
        e.now = 0;
        const int slot = addTriangleObject(e);
        FaceSet &first = e.table.objects.at(slot)->groups[0].faceSets[0];
        first.transparent = row.ownTransparency;
        send(e, kindNew, "cDeform", {float(slot)});
        send(e, deformKind, "speed", {0, 10});
        send(e, deformKind, "blend", {0, 0, 0, 0, -0.5f});
        send(e, deformKind, "active", {0, 1});
        runPasses(e, 1, updateDeformers);
        EXPECT_EQ(first.diffuse[3], 0.5f);
        EXPECT_TRUE(first.transparent) << "fading";
        EXPECT_FALSE(e.table.objects.at(slot)->groups[0].faceSets[1].transparent) << "the other set keeps its pass";
        send(e, deformKind, "blend", {0, 0, 0, 0, 0.25f});
        runPasses(e, 1, updateDeformers);
        EXPECT_TRUE(first.transparent) << "still fading at 0.75";
        runPasses(e, 1, updateDeformers);
        EXPECT_EQ(first.diffuse[3], 1);
        EXPECT_EQ(first.transparent, row.ownTransparency) << "back at 1";
    }
}
