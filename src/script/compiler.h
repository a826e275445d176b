// Turns a parsed script's tree into a flat list of instructions for the interpreter, once,
// on the main thread before the script thread starts. Each instruction names the node whose
// value field receives its result, so evaluating keeps every node's latest value; the flat
// form needs no recursion to run, whatever the depth of the tree.
#pragma once

#include <cstdint>
#include <vector>

#include "script/tree.h"

namespace tessary {

enum Opcode : uint8_t {
    opPushConstant,   // push constant
    opRead,           // push *cell
    opReadElement,    // pop index; push the element of node's array, 0 outside it
    opPushZero,       // push 0 (an array read without an index)
    opStore,          // *cell := top (the value stays)
    opStoreElement,   // pop index; store top into the element of node's array when inside it
    opKeep,           // node's value := top (an array written without an index: nothing stored)
    opPop,            // drop top
    opAdd, opSubtract, opMultiply, opDivide, opRemainder,  // pop right; top := top op right
    opEqual, opNotEqual, opGreater, opLess, opGreaterEqual, opLessEqual,
    opAnd, opOr,      // pop right; top := both / either truncation non-zero
    opNegate, opNot, opInt, opIncrement, opDecrement,      // top := f(top)
    opSin, opCos, opTan, opAsin, opAcos, opAtan, opSqrt,
    opRandom,         // push a draw in 0 .. 1
    opRandomRange,    // pop high; top := a draw in low .. high
    opTime,           // push the millisecond tick
    opJump,           // go to operand
    opJumpIfZero,     // pop; go to operand when it equals 0.0
    opCall,           // count arguments on the stack; call function operand (-1: none, yields 0)
    opReturn,         // pop the result; back to the caller
    opEnd,            // the script is done
    opPrint,          // pop and show "script print: %f"
    opPrintText,      // show "script print: %s" with node's symbol's name
    opSleep,          // pop; sleep that many milliseconds
    opExit,           // end the process
    opPost,           // pop five arguments; post command kind operand named by node's symbol;
                      // kinds 50..53 wait and push the result
};

struct Instruction {
    Opcode op;
    int32_t operand = 0;        // jump target, function index or command kind
    int32_t count = 0;          // argument count of a call; element count of an array
    float constant = 0;         // opPushConstant
    ScriptNode *node = nullptr; // receives the result in its value field; null for literals
    float *cell = nullptr;      // a variable's value cell, or an array's first element
};

// A function body ready to run.
struct ScriptFunction {
    const ScriptSymbol *symbol;   // the function
    int32_t entry;                // its first instruction
    int32_t stackNeed;            // most values its body keeps on the stack at once
    std::vector<float *> locals;  // value cells of its parameters and scalar locals
};

struct ScriptCode {
    std::vector<Instruction> instructions;  // the main program first, from 0, then each body
    std::vector<ScriptFunction> functions;  // indexed by ScriptSymbol::function
    int32_t stackNeed = 0;                  // most values the main program keeps at once
};

// Compiles the program's root and every defined function's body. Sets each function
// symbol's `function` index. An absent root gives a program that ends at once.
ScriptCode compileScript(ScriptProgram &program);

}  // namespace tessary
