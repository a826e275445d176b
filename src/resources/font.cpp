// Bitmap font loading and text drawing. Main thread.
#include "resources/font.h"

#include "core/engine.h"

namespace tessary {

void loadFont(Engine &) {}

void drawStatistics(Engine &) {}

}  // namespace tessary
