// ARB vertex and fragment programs. Main thread.
#pragma once

#include <string>

namespace tessary {

struct Engine;
struct cObject;

// Compiles the three built-in vertex programs into the engine's program ids.
void buildBuiltinPrograms(Engine &engine);
// Loads the program file NAME.vp (else NAME.fp); its kind comes from its text. The id, or -1.
int loadProgram(Engine &engine, const std::string &name);
// Gives the object a vertex (or fragment) program when that kind is available and id > -1.
void attachProgram(Engine &engine, cObject &object, bool fragment, int id);
// Sets local parameter 0 of a vertex (or fragment) program.
void setProgramParameter(Engine &engine, bool fragment, int id, float x, float y, float z, float w);

}  // namespace tessary
