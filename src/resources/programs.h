// ARB vertex and fragment programs: the three built-in vertex programs, programs loaded from
// the data folder, their parameters and their attachment to objects. Main thread. Program
// ids are GL program names, -1 for none; loaded programs live until the process ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessary {

struct Engine;
struct cObject;

// Reads the program file NAME: its "vp" file, else its "fp" file, at most 1 MiB (a larger
// file is refused with a message on standard error). False when none can be read.
bool readProgramFile(const Engine &engine, const std::string &name, std::string &text);

// Which target a program text is for: "!!ARBvp" anywhere makes a vertex program, else
// "!!ARBfp" a fragment program.
enum class ProgramKind { none, vertex, fragment };
ProgramKind programKind(std::string_view text);

// Loads the program NAME (readProgramFile); the text's marker decides the kind. The id, or
// -1 when no file can be read, the kind is unknown or unsupported. A program that fails to
// compile switches programs off for the rest of the run (its id is still returned).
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
