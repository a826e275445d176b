// The table of scene classes against the orders a scene can observe: the fixed render order,
// the order of the per-frame updates and the matching order of the `new`, `delete` and
// `status` names. Each is written down here as the engine has always run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_row.h"

using namespace tessary;

namespace {

// The statements of the classes that draw in pass, in the order they draw.
std::vector<std::string> classesDrawingIn(RenderPass pass) {
    std::vector<std::string> statements;
    for (const ClassRow *row : classRows())
        for (const PassHook &hook : row->draws)
            if (hook.pass == pass) statements.push_back(row->statement);
    return statements;
}

std::vector<std::string> genericKeywords(uint8_t statement) {
    std::vector<std::string> keywords;
    for (const GenericCommand &command : genericCommands(statement)) keywords.push_back(command.keyword);
    return keywords;
}

}  // namespace

TEST(ClassRows, DrawInTheFixedRenderOrder) {
    using Order = std::vector<std::string>;
    const struct {
        RenderPass pass;
        Order classes;
    } passes[] = {
        {RenderPass::targets, {"texgfx"}},
        {RenderPass::prepass, {"glow", "bloom"}},
        {RenderPass::background, {"blur"}},
        {RenderPass::lights, {"light"}},
        {RenderPass::sky, {"skybox"}},
        {RenderPass::combinations, {"csg"}},
        {RenderPass::opaque, {"object"}},
        {RenderPass::shadows, {"shadow"}},
        {RenderPass::transparentSets, {"object"}},
        {RenderPass::additive, {"flare", "particle"}},
        {RenderPass::composite, {"glow", "bloom"}},
        {RenderPass::capture, {"blur"}},
        {RenderPass::geometryOverlay, {"framer", "object"}},
    };
    for (const auto &expected : passes)
        EXPECT_EQ(classesDrawingIn(expected.pass), expected.classes) << "pass " << int(expected.pass);
    // Every hook is in a named pass: none is left out of the order above.
    for (const ClassRow *row : classRows())
        for (const PassHook &hook : row->draws) EXPECT_EQ(hook.pass == RenderPass::none, hook.draw == nullptr) << row->statement;
}

// Animators move what the surfaces, texture views and deformers then follow.
TEST(ClassRows, UpdateAnimatorsFirst) {
    std::vector<std::string> updated;
    for (const ClassRow *row : classRows())
        if (row->update) updated.push_back(row->statement);
    EXPECT_EQ(updated, (std::vector<std::string>{"framer", "water", "fluide", "texgfx", "deform"}));
}

TEST(ClassRows, GenericNamesMatchInTheirOrder) {
    EXPECT_EQ(genericKeywords(kindNew),
              (std::vector<std::string>{"cFramer", "cDeform", "cParticle", "cLight", "cFlare", "cWater", "cBloom", "cGlow",
                                        "cBlur", "cShadow", "cCSG", "cFluide", "cTexgfx", "cSkybox", "cRad"}));
    EXPECT_EQ(genericKeywords(kindDelete),
              (std::vector<std::string>{"cObject", "cShadow", "cBlur", "cGlow", "cBloom", "cCSG", "cLight", "cFlare",
                                        "cWater", "cFluide", "cTexgfx", "cParticle", "cSkybox", "cDeform", "cFramer",
                                        "cRadio", "all"}));
    EXPECT_EQ(genericKeywords(kindStatus),
              (std::vector<std::string>{"cFramer", "cDeform", "cParticle", "cLight", "cFlare", "cWater", "cFluide",
                                        "cBloom", "cGlow", "cBlur", "cShadow", "cCSG", "cTextgfx", "cSkybox", "cObject",
                                        "cObjPX", "cObjPY", "cObjPZ", "cObjRX", "cObjRY", "cObjRZ", "cCamPX", "cCamPY",
                                        "cCamPZ", "cCamRX", "cCamRY", "cCamRZ", "keystate", "selection"}));
}

// Kinds 1 to 16, one class each: a script's class command reaches exactly one row.
TEST(ClassRows, OneRowPerKind) {
    for (uint8_t kind = 1; kind <= 16; ++kind) {
        int rows = 0;
        for (const ClassRow *row : classRows()) rows += row->kind == kind ? 1 : 0;
        EXPECT_EQ(rows, 1) << "kind " << int(kind);
    }
    EXPECT_EQ(classRows().size(), 16u);
}

// Core reaches the mesh objects only through the hooks of their row: exactly that row gives
// them, every one of them set.
TEST(ClassRows, TheObjectRowGivesEveryObjectHook) {
    std::vector<std::string> giving;
    for (const ClassRow *row : classRows())
        if (row->objects) giving.push_back(row->statement);
    ASSERT_EQ(giving, std::vector<std::string>{"object"});
    const ObjectHooks &hooks = objectHooks();
    EXPECT_TRUE(hooks.markChanged && hooks.setPrimitive && hooks.attachProgram && hooks.collide && hooks.pick &&
                hooks.turn);
}
