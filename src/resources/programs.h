// ARB vertex and fragment programs. Main thread.
#pragma once

namespace tessary {

struct Engine;

// Compiles the three built-in vertex programs into the engine's program ids.
void buildBuiltinPrograms(Engine &engine);

}  // namespace tessary
