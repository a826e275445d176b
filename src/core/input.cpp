// The window procedure. Main thread.
#include "core/input.h"

#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_context.h"
#include "platform/platform.h"

namespace tessary {

void windowProcedure(Engine &e, const platform::Message &message) {
    if (!e.running) return;
    switch (message.type) {
    case platform::MessageType::size:
        glFlush();
        if (e.glContext) resize(e, -1, -1, 0);
        break;
    case platform::MessageType::close:
        e.running = false;
        platform::postQuit();
        break;
    default:
        break;
    }
}

}  // namespace tessary
