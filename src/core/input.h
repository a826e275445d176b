// Input and camera control: the window procedure. Main thread.
#pragma once

namespace platform {
struct Message;
}

namespace tessary {

struct Engine;

// Handles one window message.
void windowProcedure(Engine &engine, const platform::Message &message);

}  // namespace tessary
