// Input: the window procedure and the key handler. Main thread.
#pragma once

#include <cstdint>

namespace platform {
struct Message;
}

namespace tessary {

struct Engine;

// Handles one window message.
void windowProcedure(Engine &engine, const platform::Message &message);
// Acts on a virtual-key code by the key table; the mouse wheel walks through it too.
void keyAction(Engine &engine, int32_t code);

}  // namespace tessary
