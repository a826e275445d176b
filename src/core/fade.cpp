// The screen fade. Main thread.
#include "core/fade.h"

#include "core/engine.h"
#include "core/gl.h"
#include "core/screen_quad.h"

namespace tessary {

void fadeCommand(Engine &e, const float args[5]) {
    FadeState &fade = e.fade;
    if (!fade.active) {
        fade = {{args[0], args[1], args[2], args[3]}, 0, args[4], true};
        return;
    }
    if (static_cast<int64_t>(e.now) <= static_cast<int64_t>(fade.nextStepTick) + 10) return;
    fade.color[3] += fade.step;
    fade.nextStepTick = e.now + 10;
    if (fade.color[3] <= 0 || fade.color[3] >= 1) fade.active = false;
}

// Expects the full viewport. Leaves blending and texturing as the frame had them before
// the overlays: blending off, depth test and texturing on.
void drawFade(Engine &e) {
    const FadeState &fade = e.fade;
    if (!fade.active) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(fade.color);
    drawScreenQuad();
    e.trianglesDrawn += 2;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace tessary
