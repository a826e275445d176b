// Texture table management: loading, uploading with the engine's filter mode, render
// targets, cube maps, bump pairs. Main thread; owns every GL texture in the table.
#include "resources/texture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl_extensions.h"
#include "platform/platform.h"
#include "resources/image.h"

namespace tessary {

namespace {

constexpr const char *engineTitle = "Tessary Engine 2.02";

// What an upload sets on its target, by filter mode.
struct FilterMode {
    GLint minFilter;
    GLint magFilter;        // 0: left at the GL default (linear)
    bool anisotropy;        // sets the maximum anisotropy
    float fixedAnisotropy;  // that anisotropy; 0: the engine's anisotropyLevel
    // Must be true exactly where minFilter names a mipmap filter: with level 0 alone such a
    // texture is incomplete, and GL samples it as if texturing were off.
    bool mipmaps;
};

// Indexed by engine.textureFilter. Modes 1 and 3, 2 and 4, 5 and 6 are pairs without and with
// anisotropy, so the order of the rows is tied to the numbers in effectiveFilterMode and
// setTextureFilter.
constexpr FilterMode filterModes[7] = {
    {GL_NEAREST, GL_NEAREST, false, 0, false},
    {GL_LINEAR, GL_LINEAR, false, 0, false},
    {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, 0, true},
    {GL_LINEAR, 0, true, 2.0f, false},
    {GL_LINEAR_MIPMAP_NEAREST, 0, true, 0, true},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, 0, true},
    {GL_LINEAR_MIPMAP_LINEAR, 0, true, 0, true},
};

// The six cube faces in load order, with how each image is turned to match GL's face axes.
struct CubeFace {
    const char *suffix;
    GLenum target;
    bool mirror;  // side faces: reversed left to right; top and bottom: upside down
};

constexpr CubeFace cubeFaces[6] = {
    {cubeMapFaceSuffixes[0], GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, true},
    {cubeMapFaceSuffixes[1], GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB, true},
    {cubeMapFaceSuffixes[2], GL_TEXTURE_CUBE_MAP_POSITIVE_Y_ARB, false},
    {cubeMapFaceSuffixes[3], GL_TEXTURE_CUBE_MAP_NEGATIVE_Y_ARB, false},
    {cubeMapFaceSuffixes[4], GL_TEXTURE_CUBE_MAP_POSITIVE_Z_ARB, true},
    {cubeMapFaceSuffixes[5], GL_TEXTURE_CUBE_MAP_NEGATIVE_Z_ARB, true},
};


void makeCurrent(const Engine &engine) { platform::makeCurrent(engine.window, engine.glContext); }

// Index 0 reads as "no texture" everywhere, so no texture is ever placed there.
constexpr int firstIndex = 1;

// Gives the lowest index whose entry is not loaded, or -1 when the table is full. Nothing is
// reserved: the entry counts as free until recordEntry marks it.
int firstFreeEntry(const Engine &engine) {
    for (int i = firstIndex; i < textureTableSize; ++i)
        if (!engine.textures[i].loaded) return i;
    return -1;
}

GLenum formatFor(int channels) {
    if (channels == 1) return GL_LUMINANCE;
    return channels == 4 ? GL_RGBA : GL_RGB;
}

// The caller sets glName itself. A name that is too long is cut here, so loadTexture and
// loadBumpPair refuse such names beforehand.
void recordEntry(TextureEntry &entry, const char *name, int channels, int width, int height) {
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.channels = static_cast<uint8_t>(channels);
    entry.width = static_cast<int16_t>(width);
    entry.height = static_cast<int16_t>(height);
    entry.loaded = true;
}

// A new GL texture bound to the 2D target with the given wrap.
GLuint generate2D(GLint wrap) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // The texture stays bound on return, and uploadTexture relies on that.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
}

// The mode the flags force: trilinear picks 5 or 6, and anisotropy is switched on or off
// to match the flag.
int effectiveFilterMode(Engine &engine) {
    int mode = engine.textureFilter;
    // trilinear overrides the stored mode. Without it, anisotropic only moves the mode within its
    // pair: 2 becomes 4 when it is on, 4 becomes 2 when it is off. Mode 0 has no partner and
    // passes unchanged.
    if (engine.trilinear) mode = engine.anisotropic ? 6 : 5;
    if (!engine.anisotropic) {
        if (mode == 3) mode = 1;
        else if (mode == 4) mode = 2;
        else if (mode == 6) mode = 5;
    } else {
        if (mode == 1) mode = 3;
        else if (mode == 2) mode = 4;
        else if (mode == 5) mode = 6;
    }
    return mode;
}

// A power of two has a single bit set, so 64 & 63 is 0, while 96 & 95 is 64. The first test keeps
// out 0, which would pass the second.
bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Every mipmap level down to 1 x 1. Power-of-two images are halved here with GLU's box
// filter and rounding, several times faster than gluBuild2DMipmaps, which first copies
// the image and halves through its general pixel path; other sizes go to GLU, which
// rescales them to a power of two first.
void uploadMipmaps(const uint8_t *pixels, int channels, GLenum format, int width, int height, GLenum target) {
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        gluBuild2DMipmaps(target, channels, width, height, format, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    glTexImage2D(target, 0, channels, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    GLint alignment = 1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Level 0 went up with the alignment chosen for its width, but the smaller levels are read as
    // packed rows. A 2-wide RGB image has 6-byte rows and its next level 3-byte rows, which an
    // alignment of 2 would step over as 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Two buffers take turns: level 1 is written to levels[1], level 2 is read from there and
    // written to levels[0], so a level is never halved into its own source.
    std::vector<uint8_t> levels[2];
    const uint8_t *source = pixels;
    for (int level = 1; width > 1 || height > 1; ++level) {
        std::vector<uint8_t> &half = levels[level % 2];
        // Needs the size of the source level, so it comes before width and height are halved. An 8
        // x 2 image gives 4 x 1, 2 x 1 and 1 x 1.
        halveImage(source, width, height, channels, half);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        glTexImage2D(target, level, channels, width, height, 0, format, GL_UNSIGNED_BYTE, half.data());
        source = half.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// readImage, saying why a file was refused: as an error of the script statement that reads
// it, or else once per file, a line on standard error and, where dialogs wait for the user,
// a message box.
bool readTextureImage(Engine &engine, const std::string &name, Image &image) {
    ImageRefusal refusal;
    if (readImage(engine, name, image, &refusal)) return true;
    if (refusal.path.empty()) return false;
    const std::string what = refusal.reason + ", not loaded";
    // This branch neither consults nor fills refusedImages, so a file is reported at each refused
    // read, and a later refusal outside a script statement still counts as its first.
    if (gatheringFileProblems()) {
        reportFileProblem(refusal.path, what);
    } else if (engine.refusedImages.insert(refusal.path).second) {
        reportFileProblem(refusal.path, what);
        if (platform::dialogsWait()) platform::messageBox(engineTitle, (refusal.path + ": " + what).c_str());
    }
    return false;
}

}  // namespace

// Works on the texture the caller has bound: filter parameters first, then level 0 or the whole
// mipmap chain. Null pixels return before any state changes.
void uploadTexture(Engine &engine, const uint8_t *pixels, int channels, GLenum format, int width, int height,
                   GLenum target) {
    if (!pixels) return;
    // The forced mode is written back, so the engine's stored mode agrees with its flags from here
    // on.
    engine.textureFilter = effectiveFilterMode(engine);
    const int mode = engine.textureFilter;
    const FilterMode &filter = filterModes[mode >= 0 && mode <= 6 ? mode : 2];
    // Images go to the six face targets, but parameters are set on the cube map as a whole. A
    // target other than GL_TEXTURE_2D is taken as a face.
    const GLenum parameterTarget = target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_ARB;
    glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, filter.minFilter);
    if (filter.magFilter != 0) glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, filter.magFilter);
    if (filter.anisotropy) {
        const float level = filter.fixedAnisotropy != 0 ? filter.fixedAnisotropy : float(engine.anisotropyLevel);
        glTexParameterf(parameterTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // An even width gives an even row length for any channel count (6 x 3 = 18 bytes); an odd one
    // may not (5 x 3 = 15) and needs an alignment of 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, width % 2 == 0 ? 2 : 1);
    if (filter.mipmaps)
        uploadMipmaps(pixels, channels, format, width, height, target);
    else
        glTexImage2D(target, 0, channels, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

int findTexture(const Engine &engine, const std::string &name) {
    for (int i = 0; i < textureTableSize; ++i) {
        const TextureEntry &entry = engine.textures[i];
        if (entry.loaded && name == entry.name) return i;
    }
    return -1;
}

// Returns the table index, 0 on failure. A name already in the table returns its entry as it is,
// without applying wrap. The image is read before a GL texture is generated, so a refused file
// leaves nothing to undo.
int16_t loadTexture(Engine &engine, const std::string &name, GLint wrap) {
    makeCurrent(engine);
    const int found = findTexture(engine, name);
    if (found >= 0) return static_cast<int16_t>(found);
    const int index = firstFreeEntry(engine);
    // A name the entry cannot hold could never be found again by name.
    if (index < 0 || name.size() >= sizeof engine.textures[index].name) return 0;
    Image image;
    if (!readTextureImage(engine, name, image)) return 0;
    TextureEntry &entry = engine.textures[index];
    entry.glName = generate2D(wrap);
    uploadTexture(engine, image.pixels.data(), image.channels, formatFor(image.channels), image.width,
                  image.height, GL_TEXTURE_2D);
    recordEntry(entry, name.c_str(), image.channels, image.width, image.height);
    return static_cast<int16_t>(index);
}

// Expects packed rows of three bytes per pixel. The entry is named after its index, such as BUF12
// for index 12.
int createBufferTexture(Engine &engine, const uint8_t *pixels, int width, int height, GLint wrap) {
    makeCurrent(engine);
    const int index = firstFreeEntry(engine);
    if (index < 0) return 0;
    TextureEntry &entry = engine.textures[index];
    entry.glName = generate2D(wrap);
    uploadTexture(engine, pixels, 3, GL_RGB, width, height, GL_TEXTURE_2D);
    char name[16];
    std::snprintf(name, sizeof name, "BUF%d", index);
    recordEntry(entry, name, 3, width, height);
    return index;
}

bool createRenderTarget(Engine &engine, int index, bool cube) {
    if (index < 0 || index >= textureTableSize) return false;
    makeCurrent(engine);
    TextureEntry &entry = engine.textures[index];
    if (entry.glName != 0 || entry.loaded) freeTexture(engine, index);
    // The smaller window side rounded down to a power of two, but at least 64: a 1024 x 768 window
    // gives 512.
    const int side = floorTextureSize(engine.windowWidth < engine.windowHeight ? engine.windowWidth : engine.windowHeight);
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &entry.glName);
    // The contents do not matter: the first render overwrites them.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[static_cast<size_t>(side) * side * 3]);
    if (!pixels) return false;
    // Mode 1 uses no mipmaps, so level 0 is all the texture needs to be complete.
    const int savedMode = beginPlainFilter(engine);
    if (cube) {
        glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, entry.glName);
        for (const CubeFace &face : cubeFaces) {
            glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
            uploadTexture(engine, pixels.get(), 3, GL_RGB, side, side, face.target);
        }
    } else {
        glBindTexture(GL_TEXTURE_2D, entry.glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        uploadTexture(engine, pixels.get(), 3, GL_RGB, side, side, GL_TEXTURE_2D);
    }
    char name[16];
    std::snprintf(name, sizeof name, "BUF%d", index);
    recordEntry(entry, name, 3, side, side);
    setTextureFilter(engine, savedMode);
    return true;
}

int loadCubeMap(Engine &engine, const std::string &name, bool makeGlobal) {
    makeCurrent(engine);
    if (!engine.envMapping || !hasExtension(extensionString(), "GL_ARB_texture_cube_map")) return 0;
    const int index = firstFreeEntry(engine);
    if (index < 0) return 0;
    // From here on each way out has to call setTextureFilter, or later uploads would stay in mode
    // 1.
    const int savedMode = beginPlainFilter(engine);
    GLuint glName = 0;
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, glName);
    Image image;
    for (const CubeFace &face : cubeFaces) {
        if (!readTextureImage(engine, name + face.suffix, image)) {
            // The half-built cube map is never recorded: delete it rather than leak it.
            glDeleteTextures(1, &glName);
            setTextureFilter(engine, savedMode);
            return 0;
        }
        if (face.mirror) mirrorRows(image);
        else flipRows(image);
        glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        uploadTexture(engine, image.pixels.data(), image.channels, formatFor(image.channels), image.width,
                      image.height, face.target);
    }
    TextureEntry &entry = engine.textures[index];
    entry.glName = glName;
    // The name passed in is not recorded, so loading the same cube map again reads its files into
    // another entry. The size and channels recorded are those of the last face.
    char entryName[24];
    std::snprintf(entryName, sizeof entryName, "CUBEMAP%d", index);
    recordEntry(entry, entryName, image.channels, image.width, image.height);
    setTextureFilter(engine, savedMode);
    if (makeGlobal) engine.cubeMapTexture = index;
    return index;
}

int loadBumpPair(Engine &engine, const std::string &name) {
    makeCurrent(engine);
    // Both halves carry the same name; the search runs upwards, so it meets the first half before
    // the inverse.
    const int found = findTexture(engine, name);
    if (found >= 0) return found;
    // The pair must sit in two adjacent free entries: readers address the inverse as i + 1.
    int index = -1;
    for (int i = firstIndex; i + 1 < textureTableSize && index < 0; ++i)
        if (!engine.textures[i].loaded && !engine.textures[i + 1].loaded) index = i;
    if (index < 0 || name.size() >= sizeof engine.textures[index].name) return 0;
    Image image;
    if (!readTextureImage(engine, name, image)) return 0;
    const GLenum format = formatFor(image.channels);
    // Halves the colours GL stores, so a sample of 200 becomes 100 and the sum of one texel from
    // each half stays within 255. Alpha is not scaled.
    glPixelTransferf(GL_RED_SCALE, 0.5f);
    glPixelTransferf(GL_GREEN_SCALE, 0.5f);
    glPixelTransferf(GL_BLUE_SCALE, 0.5f);
    for (int half = 0; half < 2; ++half) {
        // The second texture of the pair holds the inverted heights.
        if (half == 1) invertBytes(image);
        TextureEntry &entry = engine.textures[index + half];
        entry.glName = generate2D(GL_REPEAT);
        uploadTexture(engine, image.pixels.data(), image.channels, format, image.width, image.height,
                      GL_TEXTURE_2D);
        recordEntry(entry, name.c_str(), 1, image.width, image.height);
    }
    // The scales are context state, not part of the texture: left at 0.5 they would also halve the
    // colours of later uploads. No return may be placed between setting and resetting them.
    glPixelTransferf(GL_RED_SCALE, 1.0f);
    glPixelTransferf(GL_GREEN_SCALE, 1.0f);
    glPixelTransferf(GL_BLUE_SCALE, 1.0f);
    return index;
}

// A face that cannot be loaded becomes 0 and the others are kept. The result tells only about the
// first face; faces may be null, else it needs room for six indices.
int loadSkyboxFaces(Engine &engine, const std::string &name, int16_t *faces) {
    int16_t loaded[6];
    for (int k = 0; k < 6; ++k) loaded[k] = loadTexture(engine, name + skyboxFaceSuffixes[k], GL_CLAMP_TO_EDGE);
    if (faces) std::copy_n(loaded, 6, faces);
    return loaded[0];
}

// Turns a table index into a GL name; 0, GL's default texture, stands for an index that is out of
// range or not loaded.
GLuint glTexture(const Engine &engine, int index) {
    if (index <= 0 || index >= textureTableSize || !engine.textures[index].loaded) return 0;
    return engine.textures[index].glName;
}

// Resetting the entry is what makes its index free again. The context must already be current, and
// a bump pair takes one call for each half.
void freeTexture(Engine &engine, int index) {
    if (index < 0 || index >= textureTableSize) return;
    TextureEntry &entry = engine.textures[index];
    if (entry.glName != 0 && entry.loaded) glDeleteTextures(1, &entry.glName);
    entry = TextureEntry{};
}

void freeAllTextures(Engine &engine) {
    for (int i = 0; i < textureTableSize; ++i) freeTexture(engine, i);
}

// Only the name and channel count change places; GL textures and sizes stay. A lookup of the first
// name then finds index b, while code holding an index still draws the same picture.
void swapTextureNames(Engine &engine, int a, int b) {
    if (a < 0 || a >= textureTableSize || b < 0 || b >= textureTableSize) return;
    TextureEntry &first = engine.textures[a];
    TextureEntry &second = engine.textures[b];
    if (!first.loaded || !second.loaded) return;
    std::swap(first.name, second.name);
    std::swap(first.channels, second.channels);
}

// Both flags must go off with the mode, since effectiveFilterMode would otherwise turn 1 into 3, 5
// or 6. The caller hands the returned mode to setTextureFilter when done.
int beginPlainFilter(Engine &engine) {
    const int saved = engine.textureFilter;
    engine.textureFilter = 1;
    engine.anisotropic = false;
    engine.trilinear = false;
    return saved;
}

void setTextureFilter(Engine &engine, int mode) {
    if (mode < 0 || mode > 6) {
        engine.textureFilter = 2;
        engine.anisotropic = false;
        engine.trilinear = false;
        return;
    }
    engine.textureFilter = mode;
    // The flags are derived so that effectiveFilterMode gives the same mode back: 4 sets
    // anisotropic alone, 5 trilinear alone, 6 both. Textures already uploaded keep their filter.
    engine.anisotropic = mode == 3 || mode == 4 || mode == 6;
    engine.trilinear = mode == 5 || mode == 6;
}

// The largest power of two up to n, held within 64 and 4096: 768 gives 512, 5000 gives 4096, and
// 20 gives 64, which is larger than n.
int32_t floorTextureSize(int32_t n) {
    int32_t size = 64;
    while (size < 4096 && size * 2 <= n) size *= 2;
    return size;
}

// Rounds size up to a power of two, at least 64: 600 becomes 1024. On false, size is either
// unchanged (above 4096) or lowered to the limit: 3000 rounds to 4096, and with a limit of 2048
// comes back as 2048.
bool fitTextureSize(int32_t &size, int32_t maxTextureSize) {
    if (size > 4096) return false;
    int32_t fitted = 64;
    while (fitted < size) fitted *= 2;
    if (fitted > maxTextureSize) {
        size = maxTextureSize;
        return false;
    }
    size = fitted;
    return true;
}

// Takes the limit from the driver, so a context must be current.
bool fitTextureSize(int32_t &size) {
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    return fitTextureSize(size, maxTextureSize);
}

}  // namespace tessary
