// Texture table management. Main thread.
#include "resources/texture.h"

#include "core/engine.h"
#include "core/gl.h"

namespace tessary {

int16_t loadTexture(Engine &, const std::string &, GLint) { return 0; }

int loadCubeMap(Engine &, const std::string &, bool) { return 0; }

int loadBumpPair(Engine &, const std::string &) { return 0; }

void swapTextureNames(Engine &, int, int) {}

void setTextureFilter(Engine &, int) {}

void freeTexture(Engine &engine, int index) {
    if (index < 0 || index >= textureTableSize) return;
    TextureEntry &entry = engine.textures[index];
    if (entry.glName != 0 && entry.loaded) glDeleteTextures(1, &entry.glName);
    entry = TextureEntry{};
}

void freeAllTextures(Engine &engine) {
    for (int i = 0; i < textureTableSize; ++i) freeTexture(engine, i);
}

}  // namespace tessary
