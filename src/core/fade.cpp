// The screen fade. Main thread.
#include "core/fade.h"

#include "core/clock.h"
#include "core/engine.h"
#include "core/gl.h"

namespace tessary {

namespace {

// A step needs more than 10 ms past the next step tick.
constexpr int32_t stepSpacing = 11;

}  // namespace

void fadeCommand(Engine &e, const float args[5]) {
    FadeState &fade = e.fade;
    const auto now = static_cast<uint32_t>(e.now);
    if (!fade.active) {
        // The first further "fade" steps at once, as it did when ticks counted from boot.
        fade = {{args[0], args[1], args[2], args[3]}, static_cast<int32_t>(clock::later(now, -stepSpacing)), args[4], true};
        return;
    }
    if (clock::elapsed(static_cast<uint32_t>(fade.nextStepTick), now) <= 10) return;
    fade.color[3] += fade.step;
    fade.nextStepTick = static_cast<int32_t>(clock::later(now, 10));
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
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4fv(fade.color);
    glBegin(GL_QUADS);
        glVertex3f(-1, 1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(-1, -1, 0);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    e.trianglesDrawn += 2;
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace tessary
