// Material library reader. Any thread.
// Statements read: newmtl, Ka, Kd, Ks, d, Tr, map_Kd; every other line is skipped.
#include "scene/obj_materials.h"

#include <cmath>

#include "scene/obj_text.h"

namespace tessary {

namespace {

using namespace objtext;

// "Ka r g b"; a single value stands for all three. Values that are not finite leave the
// colour as it was.
void readColour(const char *p, const char *end, float rgb[3]) {
    float values[3];
    const int read = readFloats(p, end, values, 3);
    if (read == 0) return;  // "Kd spectral file" and the like
    for (int k = read; k < 3; ++k) values[k] = values[0];
    if (!std::isfinite(values[0] + values[1] + values[2])) return;
    std::copy_n(values, 3, rgb);
}

// "d 0.5", "d -halo 0.5", "Tr 0.5": the opacity, kept within 0 .. 1.
void readOpacity(const char *p, const char *end, bool transparency, float &opacity) {
    p = skipBlanks(p, end);
    startsWord(p, end, "-halo");
    float value;
    if (!readFloat(p, end, value) || std::isnan(value)) return;
    if (transparency) value = 1 - value;
    opacity = std::clamp(value, 0.0f, 1.0f);
}

// The texture options before a map's file name ("-s 1 1 1", "-clamp on", ...): moves p to
// the file name.
const char *skipTextureOptions(const char *p, const char *end) {
    struct Option {
        std::string_view name;
        int words;         // words that follow the option
        bool numbersOnly;  // up to `words` numbers, as many as there are
    };
    static constexpr Option options[] = {
        {"-blendu", 1, false}, {"-blendv", 1, false}, {"-bm", 1, false}, {"-boost", 1, false},
        {"-cc", 1, false},     {"-clamp", 1, false},  {"-imfchan", 1, false}, {"-mm", 2, false},
        {"-o", 3, true},       {"-s", 3, true},       {"-t", 3, true},  {"-texres", 1, false},
        {"-type", 1, false},
    };
    for (p = skipBlanks(p, end); p < end && *p == '-'; p = skipBlanks(p, end)) {
        const Option *known = nullptr;
        for (const Option &option : options) {
            if (startsWord(p, end, option.name)) {
                known = &option;
                break;
            }
        }
        if (!known) {  // an option we do not know: skip its own word only
            while (p < end && !isBlank(*p)) ++p;
            continue;
        }
        for (int w = 0; w < known->words; ++w) {
            float number;
            const char *word = skipBlanks(p, end);
            if (known->numbersOnly) {
                if (!readFloat(word, end, number)) break;
                p = word;
            } else {
                while (word < end && !isBlank(*word)) ++word;
                p = word;
            }
        }
    }
    return p;
}

// One statement of the material being defined; p stands at the start of the line.
void readStatement(const char *p, const char *end, ObjMaterial &material) {
    if (startsWord(p, end, "Ka")) {
        readColour(p, end, material.ambient);
    } else if (startsWord(p, end, "Kd")) {
        readColour(p, end, material.diffuse);
    } else if (startsWord(p, end, "Ks")) {
        readColour(p, end, material.specular);
    } else if (startsWord(p, end, "d")) {
        readOpacity(p, end, false, material.opacity);
    } else if (startsWord(p, end, "Tr")) {
        readOpacity(p, end, true, material.opacity);
    } else if (startsWord(p, end, "map_Kd")) {
        material.texture = textureNameOf(trimmed(skipTextureOptions(p, end), end));
    }
}

}  // namespace

std::string textureNameOf(std::string_view fileName) {
    const size_t folder = fileName.find_last_of("/\\");
    if (folder != std::string_view::npos) fileName.remove_prefix(folder + 1);
    const size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) fileName = fileName.substr(0, dot);
    return std::string(fileName);
}

void readMaterialLibrary(const char *text, size_t size, const std::unordered_map<std::string, int> &wanted,
                         std::vector<ObjMaterial> &materials) {
    ObjMaterial *current = nullptr;  // the material being defined, when it is wanted
    forEachLine(text, text + size, [&](const char *line, const char *stop) {
        const char *p = skipBlanks(line, stop);
        if (startsWord(p, stop, "newmtl")) {
            const auto found = wanted.find(std::string(trimmed(p, stop)));
            current = found != wanted.end() ? &materials.at(found->second) : nullptr;
            if (current) {
                *current = ObjMaterial{};
                current->defined = true;
            }
        } else if (current) {
            readStatement(p, stop, *current);
        }
    });
}

}  // namespace tessary
