// Tree to instructions. Main thread, once per script start-up, after a clean parse.
// Operands are read where they live, which keeps two promises of the tree walk it replaces:
// - evaluation order: a variable read in place is copied into its node before a later operand
//   that may assign variables is evaluated (the builder marks such nodes);
// - re-entry: a call inside a function body keeps the values its caller still needs, since
//   the callee may run the same body (and so the same nodes) again.
// Long left-leaning chains (statement lists, runs of binary operators) are walked with loops;
// every other nesting is followed by recursion, bounded by maxNesting.
#include "script/compiler.h"

#include <algorithm>
#include <span>

#include "script/huge_pages.h"

namespace tessary {

namespace {

// Values that stand for absent operands.
const float zero = 0.0f;
const float minusOne = -1.0f;

// Where an operand's value is once its code has run.
struct Operand {
    const float *where;  // the value
    ScriptNode *node;    // the node evaluated (a snapshot goes into its value field)
    bool inPlace;        // a variable's cell, read where it lives
    bool temporary;      // a node's value field, which a re-entered body could overwrite
};

struct OperandSource {
    ScriptNode *node;     // the expression, or null
    const float *absent;  // the value when there is no expression
};

struct Emitter {
    ScriptCode &code;
    bool inFunction = false;               // compiling a function body
    std::vector<float *> pending = {};     // temporaries computed and not yet used
    std::vector<ScriptNode *> chain = {};  // nodes of the left-leaning chains being compiled
    int32_t depth = 0;                     // nesting of the node being compiled
};

// One level of the compiler's recursion, for as long as it lives. Past maxNesting the script
// gets its error, at the line of the node that went too deep, and nothing more is compiled.
class Nesting {
public:
    Nesting(Emitter &e, const ScriptNode &node) : e(e) {
        e.depth += 1;
        if (e.depth > maxNesting && e.code.error.empty()) {
            e.code.error = "expressions or statements nested more than " + std::to_string(maxNesting) + " deep";
            e.code.errorLine = node.line;
        }
    }
    ~Nesting() { e.depth -= 1; }
    bool failed() const { return !e.code.error.empty(); }

private:
    Emitter &e;
};

Operand temporary(ScriptNode *node) { return {&node->value, node, false, true}; }

int32_t emit(Emitter &e, const Instruction &in) {
    e.code.instructions.push_back(in);
    return static_cast<int32_t>(e.code.instructions.size()) - 1;
}

int32_t here(const Emitter &e) { return static_cast<int32_t>(e.code.instructions.size()); }

void patchJump(Emitter &e, int32_t jump) { e.code.instructions[jump].target = here(e); }

bool assigns(const ScriptNode *node) { return node && node->assigns; }

// Keeps an operand valid while later operands are compiled: a variable read in place is
// copied into its node when they may change variables; a temporary is kept across calls.
void hold(Emitter &e, Operand &operand, bool laterWrites) {
    if (operand.inPlace && laterWrites) {
        emit(e, {.op = opCopy, .result = &operand.node->value, .left = operand.where});
        operand = temporary(operand.node);
    }
    if (operand.temporary) e.pending.push_back(&operand.node->value);
}

void release(Emitter &e, const Operand &operand) {
    if (operand.temporary) e.pending.pop_back();
}

bool isBinary(int32_t kind) {
    return (kind >= nodeEqual && kind <= nodeLessEqual) || (kind >= nodeAdd && kind <= nodeDivide) ||
           kind == nodeRemainder || kind == nodeAnd || kind == nodeOr;
}

bool isComparison(int32_t kind) { return kind >= nodeEqual && kind <= nodeLessEqual; }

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

// The conditional jumps that fuse a comparison with the test of its result.
Opcode jumpUnless(int32_t comparison) {
    static_assert(opJumpUnlessLessEqual - opJumpUnlessEqual == nodeLessEqual - nodeEqual);
    return static_cast<Opcode>(opJumpUnlessEqual + (comparison - nodeEqual));
}

Opcode jumpIf(int32_t comparison) {
    static_assert(opJumpIfLessEqual - opJumpIfEqual == nodeLessEqual - nodeEqual);
    return static_cast<Opcode>(opJumpIfEqual + (comparison - nodeEqual));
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

Operand compileValue(Emitter &e, ScriptNode *node);

// Operands evaluated left to right, each kept valid until the last is done; where receives
// their locations.
void compileOperands(Emitter &e, std::span<const OperandSource> sources, std::span<const float *> where) {
    size_t lastAssigning = 0;
    for (size_t i = 0; i < sources.size(); ++i)
        if (assigns(sources[i].node)) lastAssigning = i;
    size_t held = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const OperandSource &source = sources[i];
        Operand operand = source.node ? compileValue(e, source.node) : Operand{source.absent, nullptr, false, false};
        hold(e, operand, i < lastAssigning);
        if (operand.temporary) held += 1;
        where[i] = operand.where;
    }
    e.pending.resize(e.pending.size() - held);
}

// A variable or target read: a plain variable in place (an index is ignored), an array element
// (0 outside the array), or 0 for an array without an index.
Operand compileRead(Emitter &e, ScriptNode *target) {
    ScriptSymbol *symbol = target->symbol;
    if (!symbol->elements) return {&symbol->value, target, true, false};
    if (!target->child1) return {&zero, target, false, false};
    const Operand index = compileValue(e, target->child1);
    emit(e, {.op = opReadElement, .count = symbol->elementCount, .result = &target->value, .left = index.where,
             .cell = symbol->elements.get(), .node = target});
    return temporary(target);
}

// Stores node's value into the array element that target names, evaluating the index again.
void storeElementAgain(Emitter &e, ScriptNode *target, ScriptNode *node) {
    ScriptSymbol *symbol = target->symbol;
    Operand value = temporary(node);
    hold(e, value, false);
    const Operand index = compileValue(e, target->child1);
    release(e, value);
    emit(e, {.op = opStoreElement, .count = symbol->elementCount, .result = &node->value, .left = &node->value,
             .right = index.where, .cell = symbol->elements.get(), .node = node});
}

// The last instruction when it computed value, else null.
Instruction *computedBy(Emitter &e, const Operand &value) {
    std::vector<Instruction> &instructions = e.code.instructions;
    if (!value.temporary || instructions.empty() || instructions.back().result != value.where) return nullptr;
    return &instructions.back();
}

bool isArithmetic(Opcode op) { return op >= opAdd && op <= opDivide; }

// The last instruction when it read an array element and computed value with it, else null.
Instruction *lastElementArithmetic(Emitter &e, const Operand &value) {
    std::vector<Instruction> &instructions = e.code.instructions;
    if (!value.temporary || instructions.empty()) return nullptr;
    Instruction &last = instructions.back();
    const bool computes = last.op >= opReadElementAdd && last.op <= opReadElementDivide;
    return computes && &last.node->value == value.where ? &last : nullptr;
}

// v = v + a * b and v = v - a * b in one instruction, when the last two compute the product
// and then the sum or difference with v itself; false when they do not.
bool fuseAccumulation(Emitter &e, float *cell, ScriptNode *node) {
    std::vector<Instruction> &instructions = e.code.instructions;
    if (instructions.size() < 2) return false;
    const Instruction &sum = instructions.back();
    Instruction &product = instructions[instructions.size() - 2];
    if ((sum.op != opAdd && sum.op != opSubtract) || sum.left != cell || product.op != opMultiply ||
        sum.right != product.result || sum.result != &node->child2->value)
        return false;
    product.op = sum.op == opAdd ? opAddProductStore : opSubtractProductStore;
    product.cell = cell;
    product.node = node;
    instructions.pop_back();
    return true;
}

// Stores an arithmetic result or a call's value into a variable in the same instruction that
// computes it, when the last instruction computed value; false when it did not.
bool fuseStore(Emitter &e, const Operand &value, float *cell, ScriptNode *node) {
    Instruction *last = computedBy(e, value);
    if (last && last->op == opCall) {
        // The call's node keeps its value through node, the assignment's through result.
        last->result = &node->value;
        last->cell = cell;
        return true;
    }
    if (Instruction *read = lastElementArithmetic(e, value); read && node->kind == nodeAssign && read->node == node->child2) {
        // The assignment's node leads to its value child and its variable.
        read->op = static_cast<Opcode>(opReadElementAddStore + (read->op - opReadElementAdd));
        read->node = node;
        return true;
    }
    if (!last || !isArithmetic(last->op)) return false;
    if (fuseAccumulation(e, cell, node)) return true;
    last->op = static_cast<Opcode>(opAddStore + (last->op - opAdd));
    last->cell = cell;
    last->node = node;
    return true;
}

// Returns an arithmetic result from the instruction that computes it, when the last
// instruction computed value; false when it did not.
bool fuseReturn(Emitter &e, const Operand &value) {
    Instruction *last = computedBy(e, value);
    if (!last || !isArithmetic(last->op)) return false;
    last->op = static_cast<Opcode>(opAddReturn + (last->op - opAdd));
    return true;
}

// The value first, then the target: a variable, an array element (nothing outside the array),
// or nothing for an array without an index.
Operand compileAssign(Emitter &e, ScriptNode *node) {
    ScriptNode *target = node->child1;
    ScriptSymbol *symbol = target->symbol;
    if (!symbol->elements || !target->child1) {
        const Operand value = compileValue(e, node->child2);
        if (symbol->elements) emit(e, {.op = opCopy, .result = &node->value, .left = value.where});
        else if (!fuseStore(e, value, &symbol->value, node))
            emit(e, {.op = opStore, .result = &node->value, .left = value.where, .cell = &symbol->value, .node = node});
        return temporary(node);
    }
    const OperandSource sources[] = {{node->child2, nullptr}, {target->child1, nullptr}};
    const float *where[2];
    compileOperands(e, sources, where);
    if (Instruction *read = lastElementArithmetic(e, temporary(node->child2));
        read && read->cell == symbol->elements.get() && read->left == where[1]) {
        // The arithmetic read the element it assigns, at the same index.
        read->op = static_cast<Opcode>(opUpdateElementAdd + (read->op - opReadElementAdd));
        read->node = node;
        return temporary(node);
    }
    emit(e, {.op = opStoreElement, .count = symbol->elementCount, .result = &node->value, .left = where[0],
             .right = where[1], .cell = symbol->elements.get(), .node = node});
    return temporary(node);
}

// Prefix and postfix ++ and --: both yield the new value.
Operand compileStep(Emitter &e, ScriptNode *node) {
    ScriptNode *target = node->child1;
    ScriptSymbol *symbol = target->symbol;
    const bool up = node->kind == nodeIncrement;
    if (!symbol->elements) {
        emit(e, {.op = up ? opIncrementVariable : opDecrementVariable, .result = &node->value, .cell = &symbol->value, .node = node});
        return temporary(node);
    }
    const Operand current = compileRead(e, target);
    emit(e, {.op = up ? opIncrement : opDecrement, .result = &node->value, .left = current.where});
    if (target->child1) storeElementAgain(e, target, node);
    return temporary(node);
}

// +=, -=, *=, /=, %=: the target's value, then the operand, then the store.
Operand compileCompound(Emitter &e, ScriptNode *node) {
    ScriptNode *target = node->child1;
    ScriptSymbol *symbol = target->symbol;
    const OperandSource sources[] = {{target, nullptr}, {node->child2, nullptr}};
    const float *where[2];
    compileOperands(e, sources, where);
    emit(e, {.op = binaryOpcode(node->kind), .result = &node->value, .left = where[0], .right = where[1]});
    if (!symbol->elements) {
        if (!fuseStore(e, temporary(node), &symbol->value, node))
            emit(e, {.op = opStore, .result = &node->value, .left = &node->value, .cell = &symbol->value, .node = node});
    } else if (target->child1) {
        storeElementAgain(e, target, node);
    }
    return temporary(node);
}

// Computes +, -, * or / in the instruction that read its left operand from an array, or its
// right operand for + and *, when the last instruction did; false when it did not.
bool fuseElementRead(Emitter &e, const Operand &left, const Operand &right, ScriptNode *op) {
    const Opcode arithmetic = binaryOpcode(op->kind);
    if (!isArithmetic(arithmetic)) return false;
    Instruction *last = computedBy(e, left);
    const float *other = right.where;
    if (!last && (arithmetic == opAdd || arithmetic == opMultiply)) {
        last = computedBy(e, right);
        other = left.where;
    }
    if (!last || last->op != opReadElement) return false;
    last->op = static_cast<Opcode>(opReadElementAdd + (arithmetic - opAdd));
    last->right = other;
    last->node = op;
    return true;
}

// A chain of binary operators down its left operands: the innermost first, then each right
// operand and operator on the way back up.
Operand compileBinaryChain(Emitter &e, ScriptNode *node) {
    const size_t base = e.chain.size();
    for (; isBinary(node->kind); node = node->child1) e.chain.push_back(node);
    Operand left = compileValue(e, node);
    for (size_t i = e.chain.size(); i-- > base;) {
        ScriptNode *op = e.chain[i];
        hold(e, left, assigns(op->child2));
        const Operand right = compileValue(e, op->child2);
        release(e, left);
        if (!fuseElementRead(e, left, right, op))
            emit(e, {.op = binaryOpcode(op->kind), .result = &op->value, .left = left.where, .right = right.where});
        left = temporary(op);
    }
    e.chain.resize(base);
    return left;
}

// A call: the arguments left to right; inside a body, the temporaries still pending are kept.
// No argument is read in place from a cell of the callee's: where the callee's locals are in
// scope, its name is one of them and names no function.
Operand compileCall(Emitter &e, ScriptNode *node) {
    std::vector<OperandSource> arguments;
    ScriptNode *list = node->child1;
    if (list && list->kind != nodeEmpty) {
        for (; list->kind == nodeArgument; list = list->child2) arguments.push_back({list->child1, nullptr});
        arguments.push_back({list, nullptr});
    }
    std::vector<const float *> where(arguments.size());
    compileOperands(e, arguments, where);
    ScriptCode &code = e.code;
    const auto first = static_cast<int32_t>(code.operands.size());
    code.operands.insert(code.operands.end(), where.begin(), where.end());
    const auto saveFirst = static_cast<int32_t>(code.saves.size());
    if (e.inFunction) code.saves.insert(code.saves.end(), e.pending.begin(), e.pending.end());
    emit(e, {.op = opCall, .target = node->symbol->function, .count = static_cast<int32_t>(where.size()), .first = first,
             .saveFirst = saveFirst, .saveCount = static_cast<int32_t>(code.saves.size()) - saveFirst,
             .result = &node->value, .cell = &node->value, .node = node});
    return temporary(node);
}

// A command with its five arguments; load, delete, new and status wait for the result.
void compilePost(Emitter &e, ScriptNode *node, std::span<const OperandSource, 5> arguments) {
    const float *where[5];
    compileOperands(e, arguments, where);
    const auto first = static_cast<int32_t>(e.code.operands.size());
    e.code.operands.insert(e.code.operands.end(), where, where + 5);
    emit(e, {.op = opPost, .target = statementOfNode(node->kind)->commandKind, .count = 5, .first = first, .result = &node->value, .node = node});
}

// Load, delete, new and status: argument 1 is -1 when absent, argument 2 only for new.
Operand compileQuery(Emitter &e, ScriptNode *node) {
    const OperandSource arguments[] = {{node->child1, &minusOne}, {node->child2, &zero}, {nullptr, &zero}, {nullptr, &zero}, {nullptr, &zero}};
    compilePost(e, node, arguments);
    return temporary(node);
}

Operand compileValue(Emitter &e, ScriptNode *node) {
    const Nesting nesting(e, *node);
    if (nesting.failed()) return {&zero, node, false, false};
    if (isBinary(node->kind)) return compileBinaryChain(e, node);
    switch (node->kind) {
    case nodeNumber:
        return {&node->value, node, false, false};
    case nodeVariable:
    case nodeTarget:
        return compileRead(e, node);
    case nodeAssign:
        return compileAssign(e, node);
    case nodeIncrement:
    case nodeDecrement:
        return compileStep(e, node);
    case nodeAddTo: case nodeSubtractFrom: case nodeDivideBy: case nodeMultiplyBy: case nodeRemainderBy:
        return compileCompound(e, node);
    case nodeSin: case nodeCos: case nodeTan: case nodeAsin: case nodeAcos: case nodeAtan: case nodeSqrt:
    case nodeNegate: case nodeNot: case nodeInt: {
        const Operand operand = compileValue(e, node->child1);
        emit(e, {.op = unaryOpcode(node->kind), .result = &node->value, .left = operand.where});
        return temporary(node);
    }
    case nodeRandom: {
        if (!node->child1) {
            emit(e, {.op = opRandom, .result = &node->value});
            return temporary(node);
        }
        const OperandSource sources[] = {{node->child1, nullptr}, {node->child2, nullptr}};
        const float *where[2];
        compileOperands(e, sources, where);
        emit(e, {.op = opRandomRange, .result = &node->value, .left = where[0], .right = where[1]});
        return temporary(node);
    }
    case nodeTime:
        emit(e, {.op = opTime, .result = &node->value});
        return temporary(node);
    case nodeCall:
        return compileCall(e, node);
    case nodeLoad: case nodeDelete: case nodeNew: case nodeStatus:
        return compileQuery(e, node);
    default:
        return {&zero, node, false, false};
    }
}

// A condition and its jump: with whenTrue, back to target while it holds (a loop), else on to
// a target patched later when it does not (an if). Comparisons test and jump in one step, and
// so do "&&" and "||" before an if's branch.
int32_t compileBranch(Emitter &e, ScriptNode *condition, bool whenTrue, int32_t target = 0) {
    const bool logical = !whenTrue && (condition->kind == nodeAnd || condition->kind == nodeOr);
    if (isComparison(condition->kind) || logical) {
        const OperandSource sources[] = {{condition->child1, nullptr}, {condition->child2, nullptr}};
        const float *where[2];
        compileOperands(e, sources, where);
        const Opcode op = logical ? (condition->kind == nodeAnd ? opJumpUnlessAnd : opJumpUnlessOr)
                          : whenTrue ? jumpIf(condition->kind) : jumpUnless(condition->kind);
        return emit(e, {.op = op, .target = target, .result = &condition->value, .left = where[0], .right = where[1]});
    }
    const Operand value = compileValue(e, condition);
    return emit(e, {.op = whenTrue ? opJumpIfNotZero : opJumpIfZero, .target = target, .left = value.where});
}

void compileStatement(Emitter &e, ScriptNode *node);

// A variable or a number: read where it is, with no instruction.
bool readsInPlace(const ScriptNode *node) {
    return node->kind == nodeNumber || (node->kind == nodeVariable && !node->symbol->elements);
}

// The usual counting loop, 'for (...; a < b; i++)' with a and b variables or numbers: the
// step and the test take one instruction at the bottom. The entry jump stays, so the loop
// counts the same steps toward the lock step's pauses; false when the loop is not of this form.
bool compileCountingLoop(Emitter &e, ScriptNode *node) {
    ScriptNode *condition = node->child2;
    ScriptNode *step = node->child3;
    if (condition->kind != nodeLess || !readsInPlace(condition->child1) || !readsInPlace(condition->child2)) return false;
    if (step->kind != nodeIncrement || step->child1->symbol->elements) return false;
    const int32_t toCondition = emit(e, {.op = opJump});
    patchJump(e, toCondition);
    const int32_t skip = compileBranch(e, condition, false);
    const int32_t top = here(e);
    compileStatement(e, node->child4);
    const float *left = compileValue(e, condition->child1).where;
    const float *right = compileValue(e, condition->child2).where;
    emit(e, {.op = opIncrementJumpIfLess, .target = top, .result = &step->value, .left = left, .right = right,
             .cell = &step->child1->symbol->value, .node = condition});
    patchJump(e, skip);
    return true;
}

// A statement list: the earlier statements hang off child1, so walk down, then run upwards.
void compileSequence(Emitter &e, ScriptNode *node) {
    const size_t base = e.chain.size();
    for (; node->kind == nodeSequence; node = node->child1) e.chain.push_back(node);
    compileStatement(e, node);
    for (size_t i = e.chain.size(); i-- > base;) compileStatement(e, e.chain[i]->child2);
    e.chain.resize(base);
}

// An if, and the ifs of its else branches in turn, in one loop: a long ladder of else-ifs
// nests no deeper than one if.
void compileIfLadder(Emitter &e, ScriptNode *node) {
    std::vector<int32_t> toEnd;
    for (;;) {
        const int32_t skip = compileBranch(e, node->child1, false);
        compileStatement(e, node->child2);
        if (node->kind == nodeIf) {
            patchJump(e, skip);
            break;
        }
        toEnd.push_back(emit(e, {.op = opJump}));
        patchJump(e, skip);
        node = node->child3;
        if (node->kind != nodeIf && node->kind != nodeIfElse) {
            compileStatement(e, node);
            break;
        }
    }
    for (const int32_t jump : toEnd) patchJump(e, jump);
}

void compileStatement(Emitter &e, ScriptNode *node) {
    if (!node) return;  // a function definition stands for nothing where it is
    const Nesting nesting(e, *node);
    if (nesting.failed()) return;
    switch (node->kind) {
    case nodeSequence:
        return compileSequence(e, node);
    case nodeExpressionStatement:
        compileValue(e, node->child1);
        return;
    case nodePrint:
        if (!node->child1) {
            emit(e, {.op = opPrintText, .node = node});
            return;
        }
        emit(e, {.op = opPrint, .left = compileValue(e, node->child1).where});
        return;
    // Loops test their condition at the bottom: one jump per pass.
    case nodeWhile: {
        const int32_t toCondition = emit(e, {.op = opJump});
        const int32_t top = here(e);
        compileStatement(e, node->child2);
        patchJump(e, toCondition);
        compileBranch(e, node->child1, true, top);
        return;
    }
    case nodeFor: {
        compileValue(e, node->child1);
        if (compileCountingLoop(e, node)) return;
        const int32_t toCondition = emit(e, {.op = opJump});
        const int32_t top = here(e);
        compileStatement(e, node->child4);
        compileValue(e, node->child3);
        patchJump(e, toCondition);
        compileBranch(e, node->child2, true, top);
        return;
    }
    case nodeIf:
    case nodeIfElse:
        return compileIfLadder(e, node);
    case nodeSleep:
        emit(e, {.op = opSleep, .left = compileValue(e, node->child1).where});
        return;
    case nodeExit:
        emit(e, {.op = opExit});
        return;
    case nodeReturn: {
        const Operand value = compileValue(e, node->child1);
        if (!fuseReturn(e, value)) emit(e, {.op = opReturn, .left = value.where});
        return;
    }
    case nodeObjectCommand: case nodeDeformCommand: case nodeSceneCommand: case nodeSkyboxCommand:
    case nodeFlareCommand: case nodeLightCommand: case nodeWaterCommand: case nodeBloomCommand:
    case nodeBlurCommand: case nodeShadowCommand: case nodeCsgCommand: case nodeGlowCommand:
    case nodeFluideCommand: case nodeFramerCommand: case nodeTexgfxCommand: case nodeParticleCommand:
    case nodeRadioCommand:
    {
        const OperandSource arguments[] = {{node->child1, &zero}, {node->child2, &zero}, {node->child3, &zero},
                                           {node->child4, &zero}, {node->child5, &zero}};
        return compilePost(e, node, arguments);
    }
    default:  // empty and error statements do nothing
        return;
    }
}

}  // namespace

ScriptCode compileScript(ScriptProgram &program) {
    ScriptCode code;
    // At most about one instruction per node; pages are taken only as they fill.
    code.instructions.reserve(program.nodeCount + 1);
    adviseHugePages(code.instructions.data(), code.instructions.capacity() * sizeof(Instruction));
    // Number the defined functions first, so that calls compiled before a body know it.
    for (ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next) {
        symbol->function = -1;
        if (symbol->kind != symbolFunction || !symbol->body) continue;
        symbol->function = static_cast<int32_t>(code.functions.size());
        code.functions.push_back({symbol, 0, {}, {}, {}});
        for (ScriptSymbol *parameter : symbol->parameters) code.functions.back().parameters.push_back(&parameter->value);
    }
    // A body's locals: every scalar symbol of its scope, parameters included.
    for (ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next) {
        if (!symbol->scope || symbol->scope->function < 0 || symbol->elements) continue;
        ScriptFunction &function = code.functions[symbol->scope->function];
        function.locals.push_back(&symbol->value);
        if (std::ranges::find(symbol->scope->parameters, symbol) == symbol->scope->parameters.end())
            function.others.push_back(&symbol->value);
    }
    Emitter main{code};
    if (program.root) compileStatement(main, program.root);
    emit(main, {.op = opEnd});

    for (ScriptFunction &function : code.functions) {
        Emitter body{code, true};
        function.entry = here(body);
        compileStatement(body, function.symbol->body);
        // Falling off the end of a body returns 0.
        emit(body, {.op = opReturn, .left = &zero});
    }
    return code;
}

}  // namespace tessary
