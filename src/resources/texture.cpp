// Texture table management. Main thread.
#include "resources/texture.h"

#include "core/engine.h"
#include "core/gl.h"

namespace tessary {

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
