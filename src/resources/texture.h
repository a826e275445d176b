// The texture manager: the engine's table of GL textures, addressed by index; images are
// read from the data folder, made power-of-two and uploaded with the engine's filter mode.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/gl.h"

namespace tessary {

struct Engine;

// Loads the image NAME (png, else jpg) into the first free entry, or finds it loaded;
// the index, 0 on failure.
int16_t loadTexture(Engine &engine, const std::string &name, GLint wrap);
// Builds a cube map from NAME_right, _left, _top, _bottom, _back, _front; 0 on failure.
int loadCubeMap(Engine &engine, const std::string &name, bool makeGlobal);
// Loads the emboss height map NAME into entry i and its inverse into i + 1; i, 0 on failure.
int loadBumpPair(Engine &engine, const std::string &name);

// Exchanges the names and channel counts of two loaded entries.
void swapTextureNames(Engine &engine, int a, int b);
// Stores the filter mode 0..6 and derives the anisotropic and trilinear flags.
void setTextureFilter(Engine &engine, int mode);

// Deletes the entry's GL texture when it has one and is loaded, and clears the entry.
// Indices above 254 are ignored.
void freeTexture(Engine &engine, int index);
void freeAllTextures(Engine &engine);

}  // namespace tessary
