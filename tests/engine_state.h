// The engine's scene settings and the object table's occupancy by name, so that a test can
// show that a command changed nothing: EXPECT_EQ(changes(before, engineState(e)), "").
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "core/engine.h"
#include "scene/object.h"

namespace tessary::testing {

using EngineState = std::map<std::string, double>;

namespace detail {

// Works on any table range with `count`, a constant `capacity` and `at(i)` that gives null for an
// empty slot. Empty slots get no entry, so filling shadow slot 2 shows up as "shadows[2]: absent
// -> 1.000000".
template <typename Range>
void addRange(EngineState &state, const char *name, const Range &range) {
    state[std::string(name) + ".count"] = range.count;
    // Goes through the whole capacity, not just up to `count`, so an occupied slot is found
    // wherever it lies.
    for (int i = 0; i < Range::capacity; ++i)
        if (range.at(i)) state[std::string(name) + "[" + std::to_string(i) + "]"] = 1;
}

// Unlike a range slot, a single always has an entry, 0 or 1. It records presence only: swapping
// one instance for another leaves it at 1.
template <typename Single>
void addSingle(EngineState &state, const char *name, const Single &single) {
    state[name] = single.instance != nullptr;
}

}  // namespace detail

inline EngineState engineState(const Engine &e) {
    // Every value is stored as a double, flags as 0 or 1. A setting missing from this list can
    // change without a test noticing, so new Engine settings belong here.
    EngineState s{
        {"running", e.running},
        {"keyboardEnabled", e.keyboardEnabled},
        {"focus", e.focus},
        {"collide", e.collide},
        {"vertical", e.vertical},
        {"moveSpeed", e.moveSpeed},
        {"turnSpeed", e.turnSpeed},
        {"alphaRef", e.alphaRef},
        {"geometryMode", e.geometryMode},
        {"defaultPrimitive", e.defaultPrimitive},
        {"wantFps", e.wantFps},
        {"stereo", e.stereo},
        {"stereoEyeAngle", e.stereoEyeAngle},
        {"stereoEyeOffset", e.stereoEyeOffset},
        {"showStats", e.showStats},
        {"textureFilter", e.textureFilter},
        {"lightMaps", e.lightMaps},
        {"fov", e.fov},
        {"farClip", e.farClip},
        {"nearClip", e.nearClip},
        {"fogStart", e.fogStart},
        {"fogEnd", e.fogEnd},
        {"spinPitch", e.spinPitch},
        {"spinYaw", e.spinYaw},
        {"spinRadius", e.spinRadius},
        {"cubeMapTexture", e.cubeMapTexture},
        {"fade.active", e.fade.active},
        {"fade.step", e.fade.step},
        {"baker", e.baker != nullptr},
    };
    // Holds references, so the vectors are read from `e` in the loop below without a copy.
    const struct {
        const char *name;
        const Vec3 &v;
    } vectors[] = {{"cameraScale", e.cameraScale}, {"cameraTranslation", e.cameraTranslation},
                   {"cameraRotation", e.cameraRotation}};
    for (const auto &[name, v] : vectors) {
        s[std::string(name) + ".x"] = v.x;
        s[std::string(name) + ".y"] = v.y;
        s[std::string(name) + ".z"] = v.z;
    }
    for (int c = 0; c < 4; ++c) {
        s["clearColor[" + std::to_string(c) + "]"] = e.clearColor[c];
        s["fade.color[" + std::to_string(c) + "]"] = e.fade.color[c];
    }
    // Views the key table as a row of 32-bit integers, so its members need no names here. A change
    // is reported by position: the member at byte offset 12 is keys[3].
    std::array<int32_t, sizeof(KeyTable) / sizeof(int32_t)> keys;
    // Copying the bytes avoids reading the struct through an int32_t pointer, which the aliasing
    // rules forbid; KeyTable must stay trivially copyable.
    std::memcpy(keys.data(), &e.keys, sizeof keys);
    for (size_t k = 0; k < keys.size(); ++k) s["keys[" + std::to_string(k) + "]"] = keys[k];
    for (size_t t = 0; t < e.textures.size(); ++t)
        if (e.textures[t].loaded) s["textures[" + std::to_string(t) + "]"] = 1;

    const ObjectTable &table = e.table;
    for (int i = 0; i < table.objects.count; ++i) {
        const cObject *object = table.objects.at(i);
        // A slot below `count` can be empty; its object then has no entries at all.
        if (!object) continue;
        // The trailing dot keeps these entries apart from the plain "objects[2]" that addRange
        // writes for occupancy.
        const std::string name = "objects[" + std::to_string(i) + "].";
        s[name + "active"] = object->active;
        s[name + "position.x"] = object->position.x;
        s[name + "position.y"] = object->position.y;
        s[name + "position.z"] = object->position.z;
    }
    // A new kind of effect in the table needs its own line here, or creating and deleting it goes
    // unseen.
    detail::addRange(s, "objects", table.objects);
    detail::addRange(s, "shadows", table.shadows);
    detail::addRange(s, "flares", table.flares);
    detail::addRange(s, "csgs", table.csgs);
    detail::addRange(s, "lights", table.lights);
    detail::addRange(s, "waters", table.waters);
    detail::addRange(s, "fluids", table.fluids);
    detail::addRange(s, "texgfx", table.texgfx);
    detail::addRange(s, "particles", table.particles);
    detail::addRange(s, "deformers", table.deformers);
    detail::addRange(s, "framers", table.framers);
    detail::addSingle(s, "skybox", table.skybox);
    detail::addSingle(s, "blur", table.blur);
    detail::addSingle(s, "glow", table.glow);
    detail::addSingle(s, "bloom", table.bloom);
    detail::addSingle(s, "runner", table.runner);
    return s;
}

// "name: before -> after" for every entry that differs, one per line; empty when none does.
inline std::string changes(const EngineState &before, const EngineState &after) {
    std::string text;
    // A missing entry reads "absent", which differs from a stored 0, so entries that appear or
    // vanish are reported too.
    auto describe = [](const EngineState &state, const std::string &name) {
        const auto found = state.find(name);
        return found == state.end() ? std::string("absent") : std::to_string(found->second);
    };
    // Collects the names of both states; insert skips names already there, which does no harm
    // since the values are not used.
    EngineState names = before;
    names.insert(after.begin(), after.end());
    // Values are compared as the text std::to_string gives, with six decimals, so an unchanged NaN
    // counts as equal. Lines come out in the map's text order: textures[10] before textures[9].
    for (const auto &[name, ignored] : names)
        if (describe(before, name) != describe(after, name))
            text += name + ": " + describe(before, name) + " -> " + describe(after, name) + "\n";
    return text;
}

}  // namespace tessary::testing
