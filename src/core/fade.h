// The screen fade: a full-screen quad of one colour whose alpha steps on every further
// "fade" command until it reaches 0 or 1. Main thread.
#pragma once

namespace tessary {

struct Engine;

// "fade" (r, g, b, alpha, step): starts a fade, or steps the running one (its arguments
// are then ignored).
void fadeCommand(Engine &engine, const float args[5]);
// Draws the running fade over the whole viewport; nothing when no fade runs.
void drawFade(Engine &engine);

}  // namespace tessary
