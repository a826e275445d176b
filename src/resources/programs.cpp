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

namespace tessary {

int loadProgram(Engine &, const std::string &) { return -1; }

void attachProgram(Engine &, cObject &, bool, int) {}

void setProgramParameter(Engine &, bool, int, float, float, float, float) {}

}  // namespace tessary
