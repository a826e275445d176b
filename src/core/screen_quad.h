// A quad over the whole viewport, for the passes that cover the screen (the fade, the
// stencil shadows' shade). Main thread, GL context current.
#pragma once

namespace tessary {

// Draws the corners (-1, 1), (1, 1), (1, -1), (-1, -1), clockwise, at depth 0 with identity
// modelview and projection. Both matrices are restored; the modelview stays selected.
void drawScreenQuad();

}  // namespace tessary
