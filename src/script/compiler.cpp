// Tree to instructions. Main thread, once per script start-up, after a clean parse.
// Long left-leaning chains (statement lists, runs of binary operators) are walked with a loop;
// every other nesting was bounded by the parser's stack, so recursion here stays shallow.
#include "script/compiler.h"

namespace tessary {

namespace {

struct Emitter {
    ScriptCode &code;
    int32_t depth = 0;     // values on the stack at this point of the code
    int32_t maxDepth = 0;  // the most so far in this body
};

// Change of the stack depth that each instruction makes (calls and posts vary).
int32_t stackEffect(const Instruction &in) {
    switch (in.op) {
    case opPushConstant: case opRead: case opPushZero: case opRandom: case opTime:
        return 1;
    case opStoreElement: case opPop: case opJumpIfZero: case opPrint: case opSleep: case opReturn:
    case opAdd: case opSubtract: case opMultiply: case opDivide: case opRemainder:
    case opEqual: case opNotEqual: case opGreater: case opLess: case opGreaterEqual: case opLessEqual:
    case opAnd: case opOr: case opRandomRange:
        return -1;
    case opCall:
        return 1 - in.count;
    case opPost:
        return in.operand >= 50 ? -4 : -5;
    default:
        return 0;
    }
}

int32_t emit(Emitter &e, Instruction in) {
    e.code.instructions.push_back(in);
    e.depth += stackEffect(in);
    if (e.depth > e.maxDepth) e.maxDepth = e.depth;
    return static_cast<int32_t>(e.code.instructions.size()) - 1;
}

int32_t here(const Emitter &e) { return static_cast<int32_t>(e.code.instructions.size()); }

void patchJump(Emitter &e, int32_t jump) { e.code.instructions[jump].operand = here(e); }

void compileExpression(Emitter &e, ScriptNode *node);

void pushConstant(Emitter &e, float value) { emit(e, {.op = opPushConstant, .constant = value}); }

// Reads the variable or element a variable or target node names. A plain variable ignores an
// index; an array without one reads 0.
void compileRead(Emitter &e, ScriptNode *target) {
    ScriptSymbol *symbol = target->symbol;
    if (!symbol->elements) {
        emit(e, {.op = opRead, .node = target, .cell = &symbol->value});
    } else if (target->child1) {
        compileExpression(e, target->child1);
        emit(e, {.op = opReadElement, .count = symbol->elementCount, .node = target, .cell = symbol->elements.get()});
    } else {
        emit(e, {.op = opPushZero, .node = target});
    }
}

// Stores the value on top of the stack into target; node receives it. An array index is
// evaluated here again; an array without one is left unchanged.
void compileStore(Emitter &e, ScriptNode *target, ScriptNode *node) {
    ScriptSymbol *symbol = target->symbol;
    if (!symbol->elements) {
        emit(e, {.op = opStore, .node = node, .cell = &symbol->value});
    } else if (target->child1) {
        compileExpression(e, target->child1);
        emit(e, {.op = opStoreElement, .count = symbol->elementCount, .node = node, .cell = symbol->elements.get()});
    } else {
        emit(e, {.op = opKeep, .node = node});
    }
}

// Binary operators whose left operand may itself be a long chain of binary operators.
bool isBinary(int32_t kind) {
    return (kind >= nodeEqual && kind <= nodeLessEqual) || (kind >= nodeAdd && kind <= nodeDivide) ||
           kind == nodeRemainder || kind == nodeAnd || kind == nodeOr;
}

Opcode binaryOpcode(int32_t kind) {
    switch (kind) {
    case nodeEqual: return opEqual;
    case nodeNotEqual: return opNotEqual;
    case nodeGreater: return opGreater;
    case nodeLess: return opLess;
    case nodeGreaterEqual: return opGreaterEqual;
    case nodeLessEqual: return opLessEqual;
    case nodeAdd: case nodeAddTo: return opAdd;
    case nodeSubtract: case nodeSubtractFrom: return opSubtract;
    case nodeMultiply: case nodeMultiplyBy: return opMultiply;
    case nodeDivide: case nodeDivideBy: return opDivide;
    case nodeRemainder: case nodeRemainderBy: return opRemainder;
    case nodeAnd: return opAnd;
    default: return opOr;
    }
}

Opcode unaryOpcode(int32_t kind) {
    switch (kind) {
    case nodeSin: return opSin;
    case nodeCos: return opCos;
    case nodeTan: return opTan;
    case nodeAsin: return opAsin;
    case nodeAcos: return opAcos;
    case nodeAtan: return opAtan;
    case nodeSqrt: return opSqrt;
    case nodeNegate: return opNegate;
    case nodeNot: return opNot;
    default: return opInt;
    }
}

// The command kind each scene statement's node kind posts.
int32_t commandKind(int32_t kind) {
    switch (kind) {
    case nodeSceneCommand: return 0;
    case nodeObjectCommand: return 1;
    case nodeTexgfxCommand: return 2;
    case nodeWaterCommand: return 3;
    case nodeParticleCommand: return 4;
    case nodeFlareCommand: return 5;
    case nodeLightCommand: return 6;
    case nodeSkyboxCommand: return 7;
    case nodeFramerCommand: return 8;
    case nodeDeformCommand: return 9;
    case nodeRadioCommand: return 10;
    case nodeBloomCommand: return 11;
    case nodeBlurCommand: return 12;
    case nodeShadowCommand: return 13;
    case nodeCsgCommand: return 14;
    case nodeFluideCommand: return 15;
    case nodeGlowCommand: return 16;
    case nodeLoad: return 50;
    case nodeDelete: return 51;
    case nodeNew: return 52;
    default: return 53;  // status
    }
}

// A chain of binary operators down its left operands: the innermost first, then each right
// operand and operator on the way back up.
void compileBinaryChain(Emitter &e, ScriptNode *node) {
    std::vector<ScriptNode *> chain;
    for (; isBinary(node->kind); node = node->child1) chain.push_back(node);
    compileExpression(e, node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        compileExpression(e, (*it)->child2);
        emit(e, {.op = binaryOpcode((*it)->kind), .node = *it});
    }
}

// Arguments left to right; returns their count.
int32_t compileArguments(Emitter &e, ScriptNode *list) {
    if (!list || list->kind == nodeEmpty) return 0;
    int32_t count = 1;
    for (; list->kind == nodeArgument; list = list->child2, ++count) compileExpression(e, list->child1);
    compileExpression(e, list);
    return count;
}

// Load, delete, new and status: argument 1 is -1 when absent, argument 2 only for new.
void compileQuery(Emitter &e, ScriptNode *node) {
    if (node->child1) compileExpression(e, node->child1);
    else pushConstant(e, -1.0f);
    if (node->child2) compileExpression(e, node->child2);
    else pushConstant(e, 0.0f);
    for (int i = 0; i < 3; ++i) pushConstant(e, 0.0f);
    emit(e, {.op = opPost, .operand = commandKind(node->kind), .node = node});
}

void compileExpression(Emitter &e, ScriptNode *node) {
    if (isBinary(node->kind)) return compileBinaryChain(e, node);
    switch (node->kind) {
    case nodeNumber:
        return pushConstant(e, node->value);
    case nodeVariable:
    case nodeTarget:
        return compileRead(e, node);
    case nodeAssign:
        compileExpression(e, node->child2);
        return compileStore(e, node->child1, node);
    case nodeIncrement:
    case nodeDecrement:
        compileRead(e, node->child1);
        emit(e, {.op = node->kind == nodeIncrement ? opIncrement : opDecrement, .node = node});
        return compileStore(e, node->child1, node);
    case nodeAddTo:
    case nodeSubtractFrom:
    case nodeDivideBy:
    case nodeMultiplyBy:
    case nodeRemainderBy:
        compileRead(e, node->child1);
        compileExpression(e, node->child2);
        emit(e, {.op = binaryOpcode(node->kind), .node = node});
        return compileStore(e, node->child1, node);
    case nodeSin: case nodeCos: case nodeTan: case nodeAsin: case nodeAcos: case nodeAtan: case nodeSqrt:
    case nodeNegate: case nodeNot: case nodeInt:
        compileExpression(e, node->child1);
        emit(e, {.op = unaryOpcode(node->kind), .node = node});
        return;
    case nodeRandom:
        if (!node->child1) {
            emit(e, {.op = opRandom, .node = node});
            return;
        }
        compileExpression(e, node->child1);
        compileExpression(e, node->child2);
        emit(e, {.op = opRandomRange, .node = node});
        return;
    case nodeTime:
        emit(e, {.op = opTime, .node = node});
        return;
    case nodeCall: {
        const int32_t count = compileArguments(e, node->child1);
        emit(e, {.op = opCall, .operand = node->symbol->function, .count = count, .node = node});
        return;
    }
    case nodeLoad: case nodeDelete: case nodeNew: case nodeStatus:
        return compileQuery(e, node);
    default:
        return pushConstant(e, 0.0f);
    }
}

void compileStatement(Emitter &e, ScriptNode *node);

// A statement list: the earlier statements hang off child1, so walk down, then run upwards.
void compileSequence(Emitter &e, ScriptNode *node) {
    std::vector<ScriptNode *> chain;
    for (; node->kind == nodeSequence; node = node->child1) chain.push_back(node);
    compileStatement(e, node);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) compileStatement(e, (*it)->child2);
}

void compileCommand(Emitter &e, ScriptNode *node) {
    for (ScriptNode *operand : {node->child1, node->child2, node->child3, node->child4, node->child5}) {
        if (operand) compileExpression(e, operand);
        else pushConstant(e, 0.0f);
    }
    emit(e, {.op = opPost, .operand = commandKind(node->kind), .node = node});
}

void compileStatement(Emitter &e, ScriptNode *node) {
    if (!node) return;  // a function definition stands for nothing where it is
    switch (node->kind) {
    case nodeSequence:
        return compileSequence(e, node);
    case nodeExpressionStatement:
        compileExpression(e, node->child1);
        emit(e, {.op = opPop});
        return;
    case nodePrint:
        if (!node->child1) {
            emit(e, {.op = opPrintText, .node = node});
            return;
        }
        compileExpression(e, node->child1);
        emit(e, {.op = opPrint, .node = node});
        return;
    case nodeWhile: {
        const int32_t top = here(e);
        compileExpression(e, node->child1);
        const int32_t exit = emit(e, {.op = opJumpIfZero});
        compileStatement(e, node->child2);
        emit(e, {.op = opJump, .operand = top});
        return patchJump(e, exit);
    }
    case nodeFor: {
        compileExpression(e, node->child1);
        emit(e, {.op = opPop});
        const int32_t top = here(e);
        compileExpression(e, node->child2);
        const int32_t exit = emit(e, {.op = opJumpIfZero});
        compileStatement(e, node->child4);
        compileExpression(e, node->child3);
        emit(e, {.op = opPop});
        emit(e, {.op = opJump, .operand = top});
        return patchJump(e, exit);
    }
    case nodeIf: {
        compileExpression(e, node->child1);
        const int32_t skip = emit(e, {.op = opJumpIfZero});
        compileStatement(e, node->child2);
        return patchJump(e, skip);
    }
    case nodeIfElse: {
        compileExpression(e, node->child1);
        const int32_t toElse = emit(e, {.op = opJumpIfZero});
        compileStatement(e, node->child2);
        const int32_t toEnd = emit(e, {.op = opJump});
        patchJump(e, toElse);
        compileStatement(e, node->child3);
        return patchJump(e, toEnd);
    }
    case nodeSleep:
        compileExpression(e, node->child1);
        emit(e, {.op = opSleep, .node = node});
        return;
    case nodeExit:
        emit(e, {.op = opExit});
        return;
    case nodeReturn:
        compileExpression(e, node->child1);
        emit(e, {.op = opReturn});
        return;
    case nodeObjectCommand: case nodeDeformCommand: case nodeSceneCommand: case nodeSkyboxCommand:
    case nodeFlareCommand: case nodeLightCommand: case nodeWaterCommand: case nodeBloomCommand:
    case nodeBlurCommand: case nodeShadowCommand: case nodeCsgCommand: case nodeGlowCommand:
    case nodeFluideCommand: case nodeFramerCommand: case nodeTexgfxCommand: case nodeParticleCommand:
    case nodeRadioCommand:
        return compileCommand(e, node);
    default:  // empty and error statements do nothing
        return;
    }
}

}  // namespace

ScriptCode compileScript(ScriptProgram &program) {
    ScriptCode code;
    // Number the defined functions first, so that calls compiled before a body know it.
    for (ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next) {
        symbol->function = -1;
        if (symbol->kind != symbolFunction || !symbol->body) continue;
        symbol->function = static_cast<int32_t>(code.functions.size());
        code.functions.push_back({symbol, 0, 0, {}});
    }
    // A body's locals: every scalar symbol of its scope, parameters included.
    for (ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next) {
        if (symbol->scope && symbol->scope->function >= 0 && !symbol->elements)
            code.functions[symbol->scope->function].locals.push_back(&symbol->value);
    }

    Emitter main{code};
    if (program.root) compileStatement(main, program.root);
    emit(main, {.op = opEnd});
    code.stackNeed = main.maxDepth;

    for (ScriptFunction &function : code.functions) {
        Emitter body{code};
        function.entry = here(body);
        compileStatement(body, function.symbol->body);
        // Falling off the end of a body returns 0.
        pushConstant(body, 0.0f);
        emit(body, {.op = opReturn});
        function.stackNeed = body.maxDepth;
    }
    return code;
}

}  // namespace tessary
