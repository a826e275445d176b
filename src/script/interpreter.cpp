// The interpreter's loop over the compiled instructions. Script thread. Owns nothing beyond
// its call frames and the values kept for the callers of the calls in progress.
#include "script/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/exit_status.h"
#include "core/random.h"
#include "core/types.h"
#include "platform/platform.h"
#include "script/script_errors.h"

namespace tessary {

namespace {

// low + (r remainder (high - low + 1)), the remainder with the sign of r; an empty span
// (high one below low) gives low.
float randomInRange(uint32_t &state, float low, float high) {
    const int64_t lo = truncateToInt(low);
    const int64_t r = nextRandom(state);
    const int64_t span = int64_t{truncateToInt(high)} - lo + 1;
    return static_cast<float>(span == 0 ? lo : lo + r % span);
}

// Integer remainder with the sign of the left operand. A divisor of 0 yields 0, and so does
// -1, whose quotient of the smallest integer would not fit.
float remainderOf(float left, float right) {
    const int32_t divisor = truncateToInt(right);
    if (divisor == 0 || divisor == -1) return 0.0f;
    return static_cast<float>(truncateToInt(left) % divisor);
}

// The element *left of the array at cell, or null outside it.
inline float *elementAt(const Instruction &in) {
    const int32_t i = truncateToInt(*in.left);
    return static_cast<uint32_t>(i) < static_cast<uint32_t>(in.count) ? in.cell + i : nullptr;
}

// An element's value, 0 outside the array, kept in *result (the read's node) and returned.
inline float keepElement(const Instruction &in, const float *element) {
    return *in.result = element ? *element : 0.0f;
}

// The element *left of the array at cell, 0 outside it, written into *result and returned.
// It selects on the index itself: through elementAt it would branch on the pointer, which
// costs the array loops instructions.
inline float readElementInto(const Instruction &in) {
    const int32_t i = truncateToInt(*in.left);
    return *in.result = static_cast<uint32_t>(i) < static_cast<uint32_t>(in.count) ? in.cell[i] : 0.0f;
}

// An assignment of a computed value to a variable: the variable, the assignment and the
// computation it assigns take the value.
inline void storeAssignment(ScriptNode &assign, float value) {
    assign.child1->symbol->value = assign.value = assign.child2->value = value;
}

// v = v +/- a * b: the variable, the assignment and the sum take the value.
inline void storeAccumulation(const Instruction &in, float value) {
    *in.cell = in.node->value = in.node->child2->value = value;
}

// An element's arithmetic assigned back to the element it read (a[i] = a[i] op x): the
// element (when inside the array), the assignment and the computation take the value.
inline void storeUpdate(const Instruction &in, float *element, float value) {
    if (element) *element = value;
    in.node->value = in.node->child2->value = value;
}

// The value's truncation toward zero is not 0: the value is at least 1 in size (a NaN is not).
bool isTrue(float value) { return std::fabs(value) >= 1.0f; }

float mathFunction(Opcode op, float value) {
    const double x = value;
    switch (op) {
    case opSin: return static_cast<float>(std::sin(x));
    case opCos: return static_cast<float>(std::cos(x));
    case opTan: return static_cast<float>(std::tan(x));
    case opAsin: return static_cast<float>(std::asin(x));
    case opAcos: return static_cast<float>(std::acos(x));
    case opAtan: return static_cast<float>(std::atan(x));
    default: return static_cast<float>(std::sqrt(x));
    }
}

// A print's message box. One that waits for the user takes the script out of the lock step
// meanwhile, so that frames go on; it comes back at the start of the next frame.
void showPrint(const ScriptSession &session, const std::string &text) {
    const bool leaves = session.ring.lockStep && platform::dialogsWait();
    if (leaves) clock::leaveLockStep();
    platform::messageBox(messageTitle, text.c_str());
    if (leaves) {
        clock::joinLockStep();
        clock::waitForFrame();
    }
}

std::string printedNumber(float value) {
    char text[96];
    std::snprintf(text, sizeof text, "script print: %f", static_cast<double>(value));
    return text;
}

// On the wall clock a sleep of the thread; in lock step, frames until the engine clock has
// reached the time to wake.
void sleepScript(const ScriptSession &session, float milliseconds) {
    const int32_t ms = std::max(truncateToInt(milliseconds), 0);
    if (!session.ring.lockStep) {
        platform::sleep(static_cast<uint32_t>(ms));
        return;
    }
    const double wake = clock::nowExact() + ms;
    while (clock::nowExact() < wake && session.runFlag.load(std::memory_order_relaxed)) clock::waitForFrame();
}

// Builds the command of a scene statement from its five operands and posts it.
int32_t postStatement(ScriptSession &session, const Instruction &in) {
    CommandSlot command;
    command.kind.store(static_cast<uint8_t>(in.target), std::memory_order_relaxed);
    std::strncpy(command.name, in.node->symbol->name.get(), commandNameSize - 1);
    command.line = in.node->line;
    const float *const *operand = &session.code.operands[in.first];
    for (int i = 0; i < 5; ++i) command.args[i] = *operand[i];
    return postCommand(session.ring, command, in.target >= 50, session.runFlag);
}

struct CallFrame {
    const Instruction *call;         // the call, which receives the result and goes on after it
    const ScriptFunction *function;  // the function running
    size_t savedAt;                  // where the values kept for the caller start in `saved`
};

}  // namespace

void runScript(ScriptSession &session) {
    const ScriptCode &code = session.code;
    const std::atomic<bool> &runFlag = session.runFlag;
    uint32_t randomState = session.randomSeed;
    // The calls in progress, frames[0 .. depth); room for the deepest is taken at the first
    // call, and its pages only as calls reach them.
    std::unique_ptr<CallFrame[]> frames;
    int32_t depth = 0;
    std::vector<int32_t> running(code.functions.size());  // calls in progress of each function
    std::vector<float> saved;      // callers' temporaries and locals while calls run, up to savedTop
    size_t savedTop = 0;
    const Instruction *const start = code.instructions.data();
    // Every loop round and call passes here: the lock step's pause, then the run flag.
    int64_t stepsLeft = stepsBetweenPauses;
    const auto goOn = [&] {
        if (--stepsLeft == 0) {
            stepsLeft = stepsBetweenPauses;
            if (session.ring.lockStep) clock::waitForFrame();
        }
        return runFlag.load(std::memory_order_relaxed);
    };

    // One handler per opcode, in Opcode order (the lines follow the enum's). Each ends by
    // jumping straight to the handler of the next instruction: threaded dispatch, one indirect
    // jump per handler and no range check.
    static const void *const handlers[] = {
        &&copy, &&store, &&readElement,
        &&readElementAdd, &&readElementSubtract, &&readElementMultiply, &&readElementDivide,
        &&readElementAddStore, &&readElementSubtractStore, &&readElementMultiplyStore,
        &&readElementDivideStore,
        &&updateElementAdd, &&updateElementSubtract, &&updateElementMultiply, &&updateElementDivide,
        &&storeElement,
        &&add, &&subtract, &&multiply, &&divide, &&remainder,
        &&addStore, &&subtractStore, &&multiplyStore, &&divideStore,
        &&addProductStore, &&subtractProductStore,
        &&equal, &&notEqual, &&greater, &&less, &&greaterEqual, &&lessEqual,
        &&logicalAnd, &&logicalOr,
        &&negate, &&logicalNot, &&toInt, &&increment, &&decrement,
        &&math, &&math, &&math, &&math, &&math, &&math, &&math,
        &&incrementVariable, &&decrementVariable,
        &&random, &&randomRange, &&time,
        &&jump, &&jumpIfZero, &&jumpUnlessAnd, &&jumpUnlessOr,
        &&jumpUnlessEqual, &&jumpUnlessNotEqual, &&jumpUnlessGreater,
        &&jumpUnlessLess, &&jumpUnlessGreaterEqual, &&jumpUnlessLessEqual,
        &&jumpIfNotZero,
        &&jumpIfEqual, &&jumpIfNotEqual, &&jumpIfGreater,
        &&jumpIfLess, &&jumpIfGreaterEqual, &&jumpIfLessEqual,
        &&incrementJumpIfLess,
        &&call, &&leave, &&addReturn, &&subtractReturn, &&multiplyReturn, &&divideReturn,
        &&end, &&print, &&printText, &&sleep, &&exit, &&post,
    };
    static_assert(std::size(handlers) == opPost + 1);

    const Instruction *in = start;
    float returned;  // the value of the return being made
    goto *handlers[in->op];

copy:
    *in->result = *in->left;
    goto *handlers[(++in)->op];
store:
    *in->cell = *in->result = *in->left;
    goto *handlers[(++in)->op];
readElement:
    readElementInto(*in);
    goto *handlers[(++in)->op];
readElementAdd:
    in->node->value = readElementInto(*in) + *in->right;
    goto *handlers[(++in)->op];
readElementSubtract:
    in->node->value = readElementInto(*in) - *in->right;
    goto *handlers[(++in)->op];
readElementMultiply:
    in->node->value = readElementInto(*in) * *in->right;
    goto *handlers[(++in)->op];
readElementDivide:
    in->node->value = readElementInto(*in) / *in->right;
    goto *handlers[(++in)->op];
readElementAddStore:
    storeAssignment(*in->node, readElementInto(*in) + *in->right);
    goto *handlers[(++in)->op];
readElementSubtractStore:
    storeAssignment(*in->node, readElementInto(*in) - *in->right);
    goto *handlers[(++in)->op];
readElementMultiplyStore:
    storeAssignment(*in->node, readElementInto(*in) * *in->right);
    goto *handlers[(++in)->op];
readElementDivideStore:
    storeAssignment(*in->node, readElementInto(*in) / *in->right);
    goto *handlers[(++in)->op];
storeElement: {
    const int32_t i = truncateToInt(*in->right);
    const float value = *in->left;
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(in->count)) in->cell[i] = value;
    *in->result = value;
    goto *handlers[(++in)->op];
}
add:
    *in->result = *in->left + *in->right;
    goto *handlers[(++in)->op];
subtract:
    *in->result = *in->left - *in->right;
    goto *handlers[(++in)->op];
multiply:
    *in->result = *in->left * *in->right;
    goto *handlers[(++in)->op];
divide:
    *in->result = *in->left / *in->right;
    goto *handlers[(++in)->op];
remainder:
    *in->result = remainderOf(*in->left, *in->right);
    goto *handlers[(++in)->op];
addProductStore: {
    const float product = *in->result = *in->left * *in->right;
    storeAccumulation(*in, *in->cell + product);
    goto *handlers[(++in)->op];
}
subtractProductStore: {
    const float product = *in->result = *in->left * *in->right;
    storeAccumulation(*in, *in->cell - product);
    goto *handlers[(++in)->op];
}
addStore:
    *in->cell = in->node->value = *in->result = *in->left + *in->right;
    goto *handlers[(++in)->op];
subtractStore:
    *in->cell = in->node->value = *in->result = *in->left - *in->right;
    goto *handlers[(++in)->op];
multiplyStore:
    *in->cell = in->node->value = *in->result = *in->left * *in->right;
    goto *handlers[(++in)->op];
divideStore:
    *in->cell = in->node->value = *in->result = *in->left / *in->right;
    goto *handlers[(++in)->op];
equal:
    *in->result = *in->left == *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
notEqual:
    *in->result = *in->left != *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
greater:
    *in->result = *in->left > *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
less:
    *in->result = *in->left < *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
greaterEqual:
    *in->result = *in->left >= *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
lessEqual:
    *in->result = *in->left <= *in->right ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
logicalAnd:
    *in->result = isTrue(*in->left) && isTrue(*in->right) ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
logicalOr:
    *in->result = isTrue(*in->left) || isTrue(*in->right) ? 1.0f : 0.0f;
    goto *handlers[(++in)->op];
negate:
    *in->result = -*in->left;
    goto *handlers[(++in)->op];
logicalNot:
    *in->result = isTrue(*in->left) ? 0.0f : 1.0f;
    goto *handlers[(++in)->op];
toInt:
    *in->result = static_cast<float>(truncateToInt(*in->left));
    goto *handlers[(++in)->op];
increment:
    *in->result = *in->left + 1.0f;
    goto *handlers[(++in)->op];
decrement:
    *in->result = *in->left - 1.0f;
    goto *handlers[(++in)->op];
math:
    *in->result = mathFunction(in->op, *in->left);
    goto *handlers[(++in)->op];
incrementVariable:
    *in->result = *in->cell += 1.0f;
    goto *handlers[(++in)->op];
decrementVariable:
    *in->result = *in->cell -= 1.0f;
    goto *handlers[(++in)->op];
random:
    *in->result = static_cast<float>(nextRandom(randomState)) / randomMax;
    goto *handlers[(++in)->op];
randomRange:
    *in->result = randomInRange(randomState, *in->left, *in->right);
    goto *handlers[(++in)->op];
time:
    *in->result = static_cast<float>(clock::nowExact());
    goto *handlers[(++in)->op];
jump:
    if (!goOn()) return;
    in = start + in->target;
    goto *handlers[in->op];
jumpIfZero:
    in = *in->left == 0.0f ? start + in->target : in + 1;
    goto *handlers[in->op];
jumpUnlessAnd:
    in = (*in->result = isTrue(*in->left) && isTrue(*in->right) ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessOr:
    in = (*in->result = isTrue(*in->left) || isTrue(*in->right) ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessEqual:
    in = (*in->result = *in->left == *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessNotEqual:
    in = (*in->result = *in->left != *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessGreater:
    in = (*in->result = *in->left > *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessLess:
    in = (*in->result = *in->left < *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessGreaterEqual:
    in = (*in->result = *in->left >= *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
jumpUnlessLessEqual:
    in = (*in->result = *in->left <= *in->right ? 1.0f : 0.0f) ? in + 1 : start + in->target;
    goto *handlers[in->op];
// A loop's condition: back to the top while it holds, as long as the script is to run.
jumpIfNotZero:
    if (*in->left == 0.0f) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfEqual:
    if (!(*in->result = *in->left == *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfNotEqual:
    if (!(*in->result = *in->left != *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfGreater:
    if (!(*in->result = *in->left > *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfLess:
    if (!(*in->result = *in->left < *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfGreaterEqual:
    if (!(*in->result = *in->left >= *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
jumpIfLessEqual:
    if (!(*in->result = *in->left <= *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
    goto loopAgain;
incrementJumpIfLess:
    *in->result = *in->cell += 1.0f;
    if (!(in->node->value = *in->left < *in->right ? 1.0f : 0.0f)) goto *handlers[(++in)->op];
loopAgain:
    if (!goOn()) return;
    in = start + in->target;
    goto *handlers[in->op];
call: {
    if (!goOn()) return;
    if (in->target < 0) {
        // Not a defined function: the call yields 0.
        *in->cell = in->node->value = *in->result = 0.0f;
        goto *handlers[(++in)->op];
    }
    const ScriptFunction &function = code.functions[in->target];
    if (depth == maxCallDepth) {
        reportScriptError(in->node->line, "function calls nested deeper than " + std::to_string(maxCallDepth) + ": '" +
                                              function.symbol->name.get() + "'");
        return;
    }
    if (!frames) frames.reset(new CallFrame[maxCallDepth]);
    frames[depth++] = {in, &function, savedTop};
    // The caller's temporaries, and the function's locals when it runs already: a function
    // that does not run has locals no one reads. Each call starts its locals at 0, but for
    // the parameters that take an argument.
    const bool reentered = running[in->target]++ > 0;
    if (in->saveCount > 0 || reentered) {
        const size_t needed = savedTop + static_cast<size_t>(in->saveCount) + (reentered ? function.locals.size() : 0);
        if (needed > saved.size()) saved.resize(std::max(needed, 2 * saved.size()));
        float *kept = saved.data() + savedTop;
        savedTop = needed;
        for (int32_t i = 0; i < in->saveCount; ++i) *kept++ = *code.saves[in->saveFirst + i];
        if (reentered)
            for (float *cell : function.locals) {
                *kept++ = *cell;
                *cell = 0.0f;
            }
    }
    const size_t bound = std::min(function.parameters.size(), static_cast<size_t>(in->count));
    if (!reentered) {
        for (size_t i = bound; i < function.parameters.size(); ++i) *function.parameters[i] = 0.0f;
        for (float *cell : function.others) *cell = 0.0f;
    }
    // The arguments by value, in declaration order. No argument is a cell of the callee's,
    // which only its own body names.
    const float *const *argument = code.operands.data() + in->first;
    for (size_t i = 0; i < bound; ++i) *function.parameters[i] = *argument[i];
    in = start + function.entry;
    goto *handlers[in->op];
}
addReturn:
    returned = *in->result = *in->left + *in->right;
    goto leaveWith;
subtractReturn:
    returned = *in->result = *in->left - *in->right;
    goto leaveWith;
multiplyReturn:
    returned = *in->result = *in->left * *in->right;
    goto leaveWith;
divideReturn:
    returned = *in->result = *in->left / *in->right;
    goto leaveWith;
leave:
    returned = *in->left;
leaveWith: {
    // A return outside any function ends the script.
    if (depth == 0) return;
    const CallFrame &frame = frames[--depth];
    const Instruction &call = *frame.call;
    savedTop = frame.savedAt;
    const float *kept = saved.data() + savedTop;
    for (int32_t i = 0; i < call.saveCount; ++i) *code.saves[call.saveFirst + i] = *kept++;
    if (--running[call.target] > 0)
        for (float *cell : frame.function->locals) *cell = *kept++;
    // The call's value, and the variable it is assigned to when the call stores it.
    *call.cell = call.node->value = *call.result = returned;
    in = &call + 1;
    goto *handlers[in->op];
}
end:
    return;
print:
    if (!runFlag.load(std::memory_order_relaxed)) return;
    showPrint(session, printedNumber(*in->left));
    goto *handlers[(++in)->op];
printText:
    if (!runFlag.load(std::memory_order_relaxed)) return;
    showPrint(session, std::string("script print: ") + in->node->symbol->name.get());
    goto *handlers[(++in)->op];
sleep:
    if (!runFlag.load(std::memory_order_relaxed)) return;
    sleepScript(session, *in->left);
    goto *handlers[(++in)->op];
exit:
    if (!runFlag.load(std::memory_order_relaxed)) return;
    // The whole process ends at once, failed when the script had an error before; buffered
    // output goes out first.
    std::fflush(nullptr);
    std::_Exit(scriptFailed() ? exitScriptError : exitSuccess);
post: {
    if (!runFlag.load(std::memory_order_relaxed)) return;
    const int32_t result = postStatement(session, *in);
    *in->result = in->target >= 50 ? static_cast<float>(result) : 0.0f;
    goto *handlers[(++in)->op];
}
// The element updates stand last: among the other element handlers they moved the
// arithmetic handlers' code and slowed the numeric loop by 5%.
updateElementAdd: {
    float *element = elementAt(*in);
    storeUpdate(*in, element, keepElement(*in, element) + *in->right);
    goto *handlers[(++in)->op];
}
updateElementSubtract: {
    float *element = elementAt(*in);
    storeUpdate(*in, element, keepElement(*in, element) - *in->right);
    goto *handlers[(++in)->op];
}
updateElementMultiply: {
    float *element = elementAt(*in);
    storeUpdate(*in, element, keepElement(*in, element) * *in->right);
    goto *handlers[(++in)->op];
}
updateElementDivide: {
    float *element = elementAt(*in);
    storeUpdate(*in, element, keepElement(*in, element) / *in->right);
    goto *handlers[(++in)->op];
}
}

}  // namespace tessary
