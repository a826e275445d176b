// The texture manager: the engine's table of GL textures, addressed by index; images are
// read from the data folder, made power-of-two and uploaded with the engine's filter mode.
// Main thread. The table owns every GL texture of the engine; other records hold indices.
#pragma once

#include <cstdint>
#include <string>

#include "core/gl.h"

namespace tessary {

struct Engine;

// Sets the filters of the engine's filter mode on the bound texture of target and uploads
// the pixels (with mipmaps when the mode has them). Does nothing for null pixels.
void uploadTexture(Engine &engine, const uint8_t *pixels, int channels, GLenum format, int width, int height,
                   GLenum target);

// The first loaded entry whose name equals NAME exactly, or -1.
int findTexture(const Engine &engine, const std::string &name);
// Loads the image NAME (png, else jpg) into the first free entry, or finds it loaded;
// the index, 0 on failure. An image file that is refused (damaged, too large, neither
// format) is reported once per file, on standard error and, where dialogs wait for the
// user, in a message box; so are the files of cube maps and bump pairs.
int16_t loadTexture(Engine &engine, const std::string &name, GLint wrap);
// An RGB texture from width x height pixels, named "BUF<index>"; its index, 0 when the table is full.
int createBufferTexture(Engine &engine, const uint8_t *pixels, int width, int height, GLint wrap);
// (Re)builds entry index as an empty square RGB render target (a cube map when cube) as
// large as the window's smaller side allows.
bool createRenderTarget(Engine &engine, int index, bool cube);
// Builds a cube map from NAME_right, _left, _top, _bottom, _back, _front; 0 on failure.
int loadCubeMap(Engine &engine, const std::string &name, bool makeGlobal);
// Loads the emboss height map NAME into entry i and its inverse into i + 1; i, 0 on failure.
int loadBumpPair(Engine &engine, const std::string &name);
// Loads the sky-box faces NAME_top, _bottom, _left, _right, _back, _front; the top face's index.
// faces, when given, receives all six indices in that order (0 for a face that did not load).
int loadSkyboxFaces(Engine &engine, const std::string &name, int16_t *faces = nullptr);

// The GL name of a texture index; 0 (no texture) for index 0 and for an index whose entry is
// not loaded.
GLuint glTexture(const Engine &engine, int index);

// Deletes the entry's GL texture when it has one and is loaded, and clears the entry.
// Indices above 254 are ignored.
void freeTexture(Engine &engine, int index);
void freeAllTextures(Engine &engine);
// Exchanges the names and channel counts of two loaded entries, so that later loads by
// name find the other texture.
void swapTextureNames(Engine &engine, int a, int b);

// Stores filter mode 0..6 and derives `anisotropic` and `trilinear`; other values mean 2.
void setTextureFilter(Engine &engine, int mode);
// Filter mode 1 with both flags clear, for uploads that must not build mipmaps; returns the
// previous mode, to be given back to setTextureFilter.
int beginPlainFilter(Engine &engine);
// The largest of 64, 128, ..., 4096 not above n; 64 below that.
int32_t floorTextureSize(int32_t n);
// Raises size to a power of two in 64..4096 and lowers it to maxTextureSize when that is
// smaller; true when no lowering was needed, false (size unchanged) above 4096.
bool fitTextureSize(int32_t &size, int32_t maxTextureSize);
// The same against the current context's largest texture size.
bool fitTextureSize(int32_t &size);

}  // namespace tessary
