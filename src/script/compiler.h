// Turns a parsed script's tree into a flat list of instructions for the interpreter, once,
// on the main thread before the script thread starts. An instruction evaluates one node: it
// reads its operands where they are (a variable's cell, a literal's value, a child node's
// value field) and writes the result into its node's value field, so every evaluated node
// keeps its latest value. The flat form needs no recursion to run, whatever the tree's depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/tree.h"

namespace tessary {

enum Opcode : uint8_t {
    opCopy,             // *result = *left
    opStore,            // *cell = *result = *left (an assignment to a variable)
    opReadElement,      // *result = cell[*left] when inside count, else 0
    opReadElementAdd, opReadElementSubtract, opReadElementMultiply, opReadElementDivide,
                        // the element read as opReadElement does, then node's value =
                        // *result op *right (an element as an arithmetic's left operand, or
                        // as the right operand of + and *, whose operands may swap)
    opReadElementAddStore, opReadElementSubtractStore, opReadElementMultiplyStore,
    opReadElementDivideStore,  // the same into the values of node (an assignment to a
                               // variable), its value child and the variable
    opUpdateElementAdd, opUpdateElementSubtract, opUpdateElementMultiply, opUpdateElementDivide,
                        // the same into the element read, when inside count, and the values
                        // of node and its value child (a[i] = a[i] op x)
    opStoreElement,     // cell[*right] = *left when inside count; *result = *left
    opAdd, opSubtract, opMultiply, opDivide, opRemainder,                   // *result = *left op *right
    opAddStore, opSubtractStore, opMultiplyStore, opDivideStore,  // the same, also into *cell and
                                                                  // node's value (an assignment)
    opAddProductStore, opSubtractProductStore,  // *result = *left * *right, then *cell, node's
                        // value and its value child's = *cell +/- *result (v = v +/- a * b)
    opEqual, opNotEqual, opGreater, opLess, opGreaterEqual, opLessEqual,    // 1 or 0
    opAnd, opOr,        // 1 or 0 from the operands' truncations
    opNegate, opNot, opInt, opIncrement, opDecrement,                       // *result = f(*left)
    opSin, opCos, opTan, opAsin, opAcos, opAtan, opSqrt,
    opIncrementVariable, opDecrementVariable,  // *cell = *result = *cell +/- 1
    opRandom,           // *result = a draw in 0 .. 1
    opRandomRange,      // *result = a draw in *left .. *right
    opTime,             // *result = the millisecond tick
    opJump,             // go to target
    opJumpIfZero,       // go to target when *left equals 0.0
    opJumpUnlessAnd, opJumpUnlessOr,  // *result = the logical operator; go to target when 0
    opJumpUnlessEqual, opJumpUnlessNotEqual, opJumpUnlessGreater,  // *result = the comparison;
    opJumpUnlessLess, opJumpUnlessGreaterEqual, opJumpUnlessLessEqual,  // go to target when 0
    opJumpIfNotZero,    // go back to target when *left is not 0.0 (a loop's condition)
    opJumpIfEqual, opJumpIfNotEqual, opJumpIfGreater,  // *result = the comparison; go back to
    opJumpIfLess, opJumpIfGreaterEqual, opJumpIfLessEqual,  // target when 1 (a loop's condition)
    opIncrementJumpIfLess,  // a counting loop's step and test: *cell = *result = *cell + 1, then
                            // node's value = *left < *right; go back to target when 1
    opCall,             // call function target (-1: none, yields 0) with the operand list;
                        // when it returns, *cell = node's value = *result = the value (the
                        // call assigned to a variable; else cell and result are node's value)
    opReturn,           // back to the caller with *left; at the top level the script ends
    opAddReturn, opSubtractReturn, opMultiplyReturn, opDivideReturn,  // *result = *left op *right,
                                                                      // returned as opReturn does
    opEnd,              // the script is done
    opPrint,            // show "script print: %f" with *left
    opPrintText,        // show "script print: %s" with node's symbol's name
    opSleep,            // sleep *left milliseconds
    opExit,             // end the process
    opPost,             // post command kind target named by node's symbol with the five
                        // operands; kinds 50..53 wait and leave the result in *result
};

struct Instruction {
    Opcode op;
    int32_t target = 0;          // jump target, function index or command kind
    int32_t count = 0;           // element count of an array; length of the operand list
    int32_t first = 0;           // start of the operand list in ScriptCode::operands
    int32_t saveFirst = 0;       // a call's temporaries to keep, in ScriptCode::saves
    int32_t saveCount = 0;
    float *result = nullptr;     // where the value goes: the node's value field
    const float *left = nullptr;   // first operand
    const float *right = nullptr;  // second operand
    float *cell = nullptr;       // a variable's value cell, or an array's first element
    ScriptNode *node = nullptr;  // the node evaluated (names, for messages and commands)
};

// A function body ready to run.
struct ScriptFunction {
    const ScriptSymbol *symbol;       // the function
    int32_t entry;                    // its first instruction
    std::vector<float *> locals;      // value cells of its parameters and scalar locals
    std::vector<float *> parameters;  // value cells of its parameters, in declaration order
    std::vector<float *> others;      // value cells of its scalar locals that are no parameter
};

struct ScriptCode {
    std::vector<Instruction> instructions;  // the main program first, from 0, then each body
    std::vector<const float *> operands;    // operand lists of calls and posts
    std::vector<float *> saves;             // values a call inside a body keeps for its caller
    std::vector<ScriptFunction> functions;  // indexed by ScriptSymbol::function
    std::string error;                      // why the script cannot run; empty when it can
    int32_t errorLine = 0;                  // the script line the error is at
};

// Deepest nesting of expressions and statements the compiler follows (a chain of operators
// that lean left, and a list of statements, count as one level). The parser's stack already
// bounds nesting to about 10000 levels; this bound keeps the compiler's own recursion within
// a thread's stack whatever the build.
constexpr int32_t maxNesting = 1000;

// Compiles the program's root and every defined function's body. Sets each function
// symbol's `function` index. An absent root gives a program that ends at once. A script
// nested deeper than maxNesting gets an error and no code to run.
ScriptCode compileScript(ScriptProgram &program);

}  // namespace tessary
