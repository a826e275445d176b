// The extension gate and the capability flags, against fake driver reports.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "core/engine.h"
#include "core/gl_extensions.h"

using namespace tessary;

namespace {

// The tests hand decideCapabilities a made-up driver report, consisting of the extension string,
// the number of texture units and the largest texture size, so no GL context is needed. The answer
// comes back in three places: the return value says whether the gate passed, the Engine receives
// the capability flags, and the ExtensionPlan says which groups of entry points are wanted. Each
// case starts from a new Engine and plan, because a flag the function leaves untouched keeps its
// start-up value.
const char fullDriver[] =
    "GL_ARB_multisample GL_ARB_multitexture GL_ARB_texture_env_combine GL_ARB_fragment_program "
    "GL_ARB_vertex_program GL_EXT_texture_filter_anisotropic GL_ARB_texture_env_dot3 "
    "GL_EXT_secondary_color GL_EXT_compiled_vertex_array WGL_EXT_swap_control";

// The field order is a contract: flagsOf and the expected values in the rows below fill this
// struct by position. A field added in the middle has to be added at the same place in both, or
// the values shift silently.
struct Flags {
    bool multisample, envMapping, fragmentPrograms, embossBump, lightMaps, vertexPrograms, dot3Specular,
        anisotropic;
    int32_t samples, anisotropyLevel;
};

Flags flagsOf(const Engine &e) {
    return {e.multisample,    e.envMapping,     e.fragmentPrograms, e.embossBump, e.lightMaps,
            e.vertexPrograms, e.dot3Specular,   e.anisotropic,      e.samples,    e.anisotropyLevel};
}

}  // namespace

TEST(ExtensionGate, CapabilitiesFollowTheDriver) {
    struct Row {
        const char *what;
        std::string extensions;
        int units;
        bool gate;
        Flags expected;
    };
    const std::string full = fullDriver;
    // Only the first occurrence is cut out, and the name has to be present: find would otherwise
    // answer npos and erase would throw. The doubled space left behind does not matter, since
    // names are matched as substrings.
    auto without = [&full](const std::string &name) {
        std::string s = full;
        s.erase(s.find(name), name.size());
        return s;
    };
    // When the gate fails, the six flags from envMapping to dot3Specular are cleared together,
    // even those whose own extension is on offer. Multisample and anisotropy stay at 1 with 2
    // samples and level 2. When the gate passes, a missing extension clears only what depends on
    // it.
    const Row rows[] = {
        {"everything", full, 4, true, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"two units clear the six flags, anisotropy untested", full, 2, false, {1, 0, 0, 0, 0, 0, 0, 1, 2, 2}},
        {"no combine", without("GL_ARB_texture_env_combine"), 4, false, {1, 0, 0, 0, 0, 0, 0, 1, 2, 2}},
        {"no multisample gives samples 0", without("GL_ARB_multisample"), 4, true, {0, 1, 1, 1, 1, 1, 1, 1, 0, 2}},
        {"no anisotropy gives level 0", without("GL_EXT_texture_filter_anisotropic"), 4, true,
         {1, 1, 1, 1, 1, 1, 1, 0, 2, 0}},
        {"no vertex programs: no dot3", without("GL_ARB_vertex_program"), 4, true, {1, 1, 1, 1, 1, 0, 0, 1, 2, 2}},
        {"no secondary colour: no dot3", without("GL_EXT_secondary_color"), 4, true, {1, 1, 1, 1, 1, 1, 0, 1, 2, 2}},
        {"no fragment programs", without("GL_ARB_fragment_program"), 4, true, {1, 1, 0, 1, 1, 1, 1, 1, 2, 2}},
    };
    for (const Row &row : rows) {
        Engine e;
        ExtensionPlan plan;
        EXPECT_EQ(decideCapabilities(e, {row.extensions, row.units, 8192}, plan), row.gate) << row.what;
        const Flags got = flagsOf(e);
        const Flags &want = row.expected;
        // The fields are compared one at a time so that a failure names the flag as well as the
        // row.
        EXPECT_EQ(got.multisample, want.multisample) << row.what;
        EXPECT_EQ(got.samples, want.samples) << row.what;
        EXPECT_EQ(got.envMapping, want.envMapping) << row.what;
        EXPECT_EQ(got.fragmentPrograms, want.fragmentPrograms) << row.what;
        EXPECT_EQ(got.embossBump, want.embossBump) << row.what;
        EXPECT_EQ(got.lightMaps, want.lightMaps) << row.what;
        EXPECT_EQ(got.vertexPrograms, want.vertexPrograms) << row.what;
        EXPECT_EQ(got.dot3Specular, want.dot3Specular) << row.what;
        EXPECT_EQ(got.anisotropic, want.anisotropic) << row.what;
        EXPECT_EQ(got.anisotropyLevel, want.anisotropyLevel) << row.what;
        EXPECT_EQ(plan.swapControl, true) << row.what << ": swap control is tested before the gate";
        // The plan follows the decided flags, not the raw extension list. Without vertex programs,
        // secondaryColor is false although the driver offers GL_EXT_secondary_color, because
        // dot3Specular needs both.
        EXPECT_EQ(plan.programs, want.vertexPrograms) << row.what;
        EXPECT_EQ(plan.secondaryColor, want.dot3Specular) << row.what;
    }
}

TEST(ExtensionGate, TextureSizeCapIsLoweredToTheDriverMaximum) {
    struct Row {
        int32_t cap, driverMax, expected;
    };
    // The cap ends as the smaller of the two values and is never raised: 16384 drops to 8192 and
    // 1024 stays. A cap of 0 also stays 0 and does not take on the driver's maximum.
    const Row rows[] = {{16384, 8192, 8192}, {1024, 8192, 1024}, {0, 8192, 0}};
    for (const Row &row : rows) {
        Engine e;
        e.textureSizeCap = row.cap;
        ExtensionPlan plan;
        decideCapabilities(e, {fullDriver, 4, row.driverMax}, plan);
        EXPECT_EQ(e.textureSizeCap, row.expected) << row.cap;
    }
}

TEST(ExtensionGate, DepthClampFromEitherNameAndWithoutTheGate) {
    const std::pair<std::string, bool> rows[] = {
        {fullDriver, false},
        {std::string(fullDriver) + " GL_ARB_depth_clamp", true},
        {"GL_NV_depth_clamp", true},
    };
    // The last row offers nothing but the NV name, so the gate cannot pass, yet the clamp is still
    // expected.
    for (const auto &[extensions, clamp] : rows) {
        Engine e;
        ExtensionPlan plan;
        decideCapabilities(e, {extensions, 4, 8192}, plan);
        EXPECT_EQ(e.depthClamp, clamp) << extensions;
    }
}

TEST(ExtensionGate, FramebufferObjectsUnderEitherNameAndWithoutTheGate) {
    using Framebuffers = ExtensionPlan::Framebuffers;
    // The ARB name wins when both are offered. The EXT name counts only together with
    // GL_EXT_packed_depth_stencil.
    const std::tuple<std::string, Framebuffers> rows[] = {
        {fullDriver, Framebuffers::none},
        {"GL_ARB_framebuffer_object", Framebuffers::arb},
        {"GL_EXT_framebuffer_object GL_ARB_framebuffer_object", Framebuffers::arb},
        {"GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil", Framebuffers::ext},
        {"GL_EXT_framebuffer_object", Framebuffers::none},  // no stencil for shadows in a scene view
    };
    for (const auto &[extensions, framebuffers] : rows) {
        Engine e;
        ExtensionPlan plan;
        decideCapabilities(e, {extensions, 4, 8192}, plan);
        EXPECT_EQ(plan.framebuffers, framebuffers) << extensions;
        // The Engine keeps a plain yes or no, while the plan remembers which set of names to load.
        EXPECT_EQ(e.framebufferObjects, framebuffers != Framebuffers::none) << extensions;
    }
}

TEST(ExtensionGate, NamesMatchAsSubstrings) {
    // A shortened name matches too, so a query whose name is the beginning of a longer extension
    // name is also answered true by that longer one.
    EXPECT_TRUE(hasExtension("GL_ARB_multitexture GL_EXT_foo", "GL_ARB_multi"));
    EXPECT_FALSE(hasExtension("GL_ARB_multitexture", "GL_ARB_multisample"));
}
