// The bitmap font and overlay text. Main thread.
#pragma once

namespace tessary {

struct Engine;

// (Re)loads the font image "FONT" and its glyph file "FONT.fnt" from the data folder.
void loadFont(Engine &engine);
// The statistics line of the 2D overlay.
void drawStatistics(Engine &engine);

}  // namespace tessary
