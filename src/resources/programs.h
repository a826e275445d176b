// ARB vertex and fragment programs: the three built-in vertex programs, programs loaded from
// the data folder, their parameters and their attachment to objects. Main thread. Program
// ids are GL program names, -1 for none; loaded programs live until the process ends.
#pragma once

#include <cstdint>
#include <string>

namespace tessary {

struct Engine;
struct cObject;

// Loads the program NAME from its "vp" file, else its "fp" file; the text's marker decides
// the kind. The id, or -1 when no file opens, the kind is unknown or unsupported. A program
// that fails to compile switches programs off for the rest of the run (its id is still
// returned).
int32_t loadProgram(Engine &engine, const std::string &name);
// Compiles the three built-in vertex programs into the engine's program ids.
void buildBuiltinPrograms(Engine &engine);
// Compiles an ARB vertex program; its id, or -1 when it does not compile.
int32_t compileVertexProgram(const std::string &text);
// Local parameter 0 of program id on the vertex (or fragment) target.
void setProgramParameter(Engine &engine, bool fragment, int32_t id, float x, float y, float z, float w);
// Makes id the object's vertex (or fragment) program.
void attachProgram(const Engine &engine, cObject &object, bool fragment, int32_t id);

}  // namespace tessary
