// ARB program loading and the built-in vertex programs. Main thread.
#include "resources/programs.h"

#include "core/engine.h"

namespace tessary {

void buildBuiltinPrograms(Engine &engine) {
    engine.dot3Program = -1;
    engine.specularProgram = -1;
    engine.embossProgram = -1;
}

}  // namespace tessary
