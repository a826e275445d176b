// The screen quad. Main thread.
#include "core/screen_quad.h"

#include "core/gl.h"

namespace tessary {

// With both matrices at identity the corners are already clip coordinates, so the quad meets the
// viewport's edges under any camera, drawn in the caller's current colour and blending.
void drawScreenQuad() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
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
}

}  // namespace tessary
