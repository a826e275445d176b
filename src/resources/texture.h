// The texture manager: the engine's table of GL textures, addressed by index.
// Main thread.
#pragma once

namespace tessary {

struct Engine;

// Deletes the entry's GL texture when it has one and is loaded, and clears the entry.
// Indices above 254 are ignored.
void freeTexture(Engine &engine, int index);
void freeAllTextures(Engine &engine);

}  // namespace tessary
