// The object commands, on an object built in the test.
#include <gtest/gtest.h>

#include "command_helper.h"
#include "core/engine.h"
#include "scene/object.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Two groups of two face sets each; group 0 has four vertices.
cObject &sampleObject(Engine &e) {
    // The commands below address object 0, so this has to be the first object created in a fresh
    // engine. The engine's table holds the object, and the reference must not outlive the engine.
    cObject &object = *e.table.objects.at(e.table.objects.create(e));
    for (int g = 0; g < 2; ++g) {
        MeshGroup group;
        group.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // The counts are stored next to the vectors and do not follow them, so each has to be set
        // by hand to match.
        group.vertexCount = group.texCoordCount = 4;
        group.texCoords.resize(4);
        group.faceSets.resize(2);
        for (FaceSet &set : group.faceSets) {
            // The fourth value is alpha, so the sets start at 0.8 without being marked
            // transparent. This shows later that the mark comes from a command and not from the
            // stored value.
            for (int c = 0; c < 4; ++c) set.diffuse[c] = 0.8f;
        }
        group.faceSetCount = 2;
        object.groups.push_back(group);
    }
    object.groupCount = 2;
    return object;
}

// Every vertex, colour and blend mode of the object, for commands that must change nothing.
std::vector<float> meshState(const cObject &object) {
    // Everything is flattened into floats so that one comparison covers the whole mesh. Fields
    // left out, such as light maps, texture coordinates and the object's own flags, could change
    // unnoticed.
    std::vector<float> state;
    for (const MeshGroup &group : object.groups) {
        state.push_back(float(group.blendMode));
        for (const Vec3 &p : group.positions) state.insert(state.end(), {p.x, p.y, p.z});
        for (const FaceSet &set : group.faceSets) {
            for (const float *colour : {set.ambient, set.diffuse, set.specular}) state.insert(state.end(), colour, colour + 4);
            state.insert(state.end(), {float(set.transparent), float(set.baseTexture)});
        }
    }
    return state;
}

// Puts object number 0 in front of the given values, so a test writes only what follows it: {1, 7,
// 8, 9} is sent as 0, 1, 7, 8, 9. There is room for four values; further ones are dropped, and
// missing ones are sent as 0.
Sent objectCommand(Engine &e, const char *name, std::initializer_list<float> a = {}) {
    std::vector<float> numbers{0};
    numbers.insert(numbers.end(), a);
    float args[5] = {};
    for (size_t i = 0; i < numbers.size() && i < 5; ++i) args[i] = numbers[i];
    Sent sent{};
    sent.recognised = dispatch(e, 1, name, args, sent.result);
    return sent;
}

}  // namespace

TEST(ObjectCommands, FlagsAndTheirTruncationRules) {
    Engine e;
    cObject &o = sampleObject(e);
    objectCommand(e, "active", {1});
    EXPECT_TRUE(o.active);
    objectCommand(e, "active", {0.5f});
    EXPECT_FALSE(o.active) << "active truncates: 0.5 is off";
    objectCommand(e, "smooth", {0});
    EXPECT_FALSE(o.smoothShading);
    objectCommand(e, "smooth", {0.5f});
    EXPECT_TRUE(o.smoothShading) << "smooth compares the float: 0.5 is on";
    objectCommand(e, "lighted", {1});
    EXPECT_FALSE(o.unlit);
    objectCommand(e, "drawmode", {0});
    EXPECT_EQ(o.primitive, GL_LINES);
    objectCommand(e, "fixed", {2.7f});
    EXPECT_EQ(o.fixedMode, 2);
    // The first value is the switch and the other three are the scale, so z is the fourth.
    objectCommand(e, "matrix", {1, 2, 3, 4});
    EXPECT_TRUE(o.useScale);
    EXPECT_EQ(o.scale.z, 4);
    objectCommand(e, "vprogram", {7});
    EXPECT_EQ(o.vertexProgram, 7);
    objectCommand(e, "fprog", {-3});
    EXPECT_EQ(o.fragmentProgram, -1) << "negative program numbers are ignored";
}

TEST(ObjectCommands, NamesMatchTheFirstKeywordContainedInThem) {
    Engine e;
    cObject &o = sampleObject(e);
    EXPECT_TRUE(objectCommand(e, "positions", {1, 2, 3}).recognised);
    // The command turns the sign of z on the way in: 3 is stored as -3. Rotation does the same
    // with its third value.
    EXPECT_EQ(o.position.z, -3);
    EXPECT_EQ(send(e, kindStatus, "cObjPZ", {0}).result, -3) << "status reports the stored value";
    objectCommand(e, "rotation", {10, 20, 30});
    EXPECT_EQ(send(e, kindStatus, "cObjRZ", {0}).result, -30);
    EXPECT_FALSE(objectCommand(e, "explode").recognised);
    const std::vector<float> before = meshState(o);
    EXPECT_TRUE(objectCommand(e, "colorrange", {1, 1, 1}).recognised);
    EXPECT_EQ(meshState(o), before) << "range is accepted and does nothing";
    // Calls dispatch directly because objectCommand can only address object 0, and slot 42 is
    // empty. The result starts at -5 so that the 0 written by the call can be told from a value
    // left alone.
    float args[5] = {42, 1};
    int32_t result = -5;
    EXPECT_TRUE(dispatch(e, 1, "explode", args, result)) << "an empty slot accepts any name";
    EXPECT_EQ(result, 0);
}

TEST(ObjectCommands, Colours) {
    Engine e;
    cObject &o = sampleObject(e);
    objectCommand(e, "diffuse", {0.1f, 0.2f, 0.3f});
    EXPECT_FLOAT_EQ(o.groups[1].faceSets[1].diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(o.groups[1].faceSets[1].diffuse[3], 0.8f) << "alpha kept";
    EXPECT_FALSE(o.hasTransparency);

    objectCommand(e, "matcolg", {1, 0, 0.9f});
    // A negative channel value means no change, so the 0.9 set just before must remain.
    objectCommand(e, "matcolg", {1, 0, -1});
    EXPECT_FLOAT_EQ(o.groups[1].faceSets[0].diffuse[1], 0.9f) << "-1 keeps";
    // The values are group, face set and alpha. An alpha below 1 marks that set and also the
    // object, whose flag was still off after the plain colour command.
    objectCommand(e, "matcola", {0, 0, 0.5f});
    EXPECT_TRUE(o.groups[0].faceSets[0].transparent);
    EXPECT_FALSE(o.groups[0].faceSets[1].transparent) << "only that set moves to the transparent pass";
    EXPECT_TRUE(o.hasTransparency);
    const std::vector<float> before = meshState(o);
    // The object has groups 0 and 1 with sets 0 and 1, so group 5 fails the first check and set 2
    // the second. Both commands still count as recognised.
    EXPECT_TRUE(objectCommand(e, "matcolr", {5, 0, 0.25f}).recognised);
    EXPECT_TRUE(objectCommand(e, "matcolr", {0, 2, 0.25f}).recognised);
    EXPECT_EQ(meshState(o), before) << "a group or face set outside the object is ignored";

    objectCommand(e, "blend", {0.25f});
    for (const MeshGroup &g : o.groups)
        for (const FaceSet &s : g.faceSets) {
            EXPECT_TRUE(s.transparent);
            EXPECT_FLOAT_EQ(s.diffuse[3], 0.25f);
        }
    // Full opacity does not undo the mark that the 0.25 before it set.
    objectCommand(e, "blend", {1});
    EXPECT_TRUE(o.groups[0].faceSets[1].transparent) << "nothing clears transparency";
}

TEST(ObjectCommands, CullingModes) {
    struct Row {
        const char *what;
        int32_t frontFaceBefore;
        float mode;
        int32_t frontFaceAfter;
        bool cullTest;
    };
    // The effect of mode 0 depends on the current state: it turns clockwise into
    // counter-clockwise, but on an object that is already counter-clockwise it switches culling
    // off. Off is stored as 2, which is neither GL_CW nor GL_CCW.
    const Row rows[] = {
        {"0 on a fresh counter-clockwise object switches culling off", GL_CCW, 0, 2, false},
        {"1 turns a counter-clockwise object clockwise", GL_CCW, 1, GL_CW, true},
        {"0 turns a clockwise object counter-clockwise", GL_CW, 0, GL_CCW, true},
        {"any other value switches culling off", GL_CW, 3, 2, false},
    };
    for (const Row &row : rows) {
        // A new engine for each row, so that no row starts from the state the last one left.
        Engine e;
        cObject &o = sampleObject(e);
        o.frontFace = row.frontFaceBefore;
        objectCommand(e, "cull", {row.mode});
        EXPECT_EQ(o.frontFace, row.frontFaceAfter) << row.what;
        EXPECT_EQ(o.cullTest, row.cullTest) << row.what;
    }
}

TEST(ObjectCommands, BlendModesByGroup) {
    Engine e;
    cObject &o = sampleObject(e);
    // Group -1 stands for all groups; other numbers select a single one.
    objectCommand(e, "tmode", {-1, 5});
    EXPECT_EQ(o.groups[0].blendMode, 5);
    EXPECT_EQ(o.groups[1].blendMode, 5);
    objectCommand(e, "tmode", {1, 2});
    EXPECT_EQ(o.groups[0].blendMode, 5);
    EXPECT_EQ(o.groups[1].blendMode, 2);
    const std::vector<float> before = meshState(o);
    EXPECT_TRUE(objectCommand(e, "tmode", {2, 3}).recognised);
    EXPECT_EQ(meshState(o), before) << "no group 2: ignored";
}

TEST(ObjectCommands, VertexEditsChangeGroupZeroOnly) {
    Engine e;
    cObject &o = sampleObject(e);
    objectCommand(e, "vertex", {1, 7, 8, 9});
    EXPECT_EQ(o.groups[0].positions[1].z, 9) << "no z flip";
    EXPECT_EQ(o.groups[1].positions[1].x, 1);
    objectCommand(e, "y_value", {3, -4});
    EXPECT_EQ(o.groups[0].positions[3].y, -4);
    objectCommand(e, "x_array", {2, 2, 50});
    EXPECT_EQ(o.groups[0].positions[2].x, 1) << "equal bounds change nothing";
    // The end of the range is not included: 1 to 3 changes vertices 1 and 2, and vertices 0 and 3
    // keep their 0. That is also why the range 2 to 2 above is empty.
    objectCommand(e, "z_array", {1, 3, 6});
    EXPECT_EQ(o.groups[0].positions[0].z, 0);
    EXPECT_EQ(o.groups[0].positions[1].z, 6);
    EXPECT_EQ(o.groups[0].positions[2].z, 6);
    EXPECT_EQ(o.groups[0].positions[3].z, 0);
    // Clipped to 0 to 4, the range covers all four vertices, so the last one changes too.
    objectCommand(e, "z_array", {-5, 100, 1});
    EXPECT_EQ(o.groups[0].positions[3].z, 1) << "bounds outside the group are clipped to it";
    const std::vector<float> before = meshState(o);
    EXPECT_TRUE(objectCommand(e, "vertex", {4, 1, 1, 1}).recognised);
    EXPECT_EQ(meshState(o), before) << "no vertex 4: ignored";
}

TEST(ObjectCommands, TexturesNeedALoadedEntry) {
    Engine e;
    cObject &o = sampleObject(e);
    // Only the flag is set and no picture is loaded, as it is the flag that decides whether the
    // commands accept an entry.
    e.textures[5].loaded = true;
    objectCommand(e, "texture", {4});
    EXPECT_EQ(o.groups[0].faceSets[0].baseTexture, 0) << "entry 4 is not loaded";
    objectCommand(e, "texture", {5});
    EXPECT_EQ(o.groups[1].faceSets[1].baseTexture, 5);
    objectCommand(e, "deftex", {5, 2});
    EXPECT_EQ(o.groups[0].faceSets[0].lightMap, 5);
    objectCommand(e, "mattex", {1, 1, 300});
    EXPECT_EQ(o.groups[1].faceSets[1].baseTexture, 5) << "300 names no loaded entry";
    objectCommand(e, "mattex", {1, 1, 5});
    // Entry 0 is checked like the others, so sending 0 does not take the texture off: the 5 from
    // before stays.
    objectCommand(e, "mattex", {0, 0, 0});
    EXPECT_EQ(o.groups[0].faceSets[0].baseTexture, 5) << "entry 0 is not loaded either";
    objectCommand(e, "lmreset");
    EXPECT_TRUE(o.groups[0].faceSets[0].lightMapCorners.empty());
}
