// The interpreter's loop over the compiled instructions. Script thread. Owns nothing beyond
// its value stack, its call frames and the saved locals of the calls in progress.
#include "script/interpreter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "script/conversions.h"

namespace tessary {

namespace {

constexpr const char *engineTitle = "Tessary Engine 2.02";

// The script thread's own pseudo-random generator: integers 0 .. 32767.
int32_t nextRandom(uint32_t &state) {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fff);
}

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

bool isTrue(float value) { return truncateToInt(value) != 0; }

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

void showPrint(float value) {
    char text[96];
    std::snprintf(text, sizeof text, "script print: %f", static_cast<double>(value));
    platform::messageBox(engineTitle, text);
}

void showPrintText(const ScriptSymbol *symbol) {
    const std::string text = std::string("script print: ") + symbol->name.get();
    platform::messageBox(engineTitle, text.c_str());
}

void sleepScript(float milliseconds) {
    const int32_t ms = truncateToInt(milliseconds);
    platform::sleep(ms > 0 ? static_cast<uint32_t>(ms) : 0u);
}

// Builds the command of a scene statement from its five arguments and posts it.
int32_t postStatement(ScriptSession &session, const Instruction &in, const float *args) {
    CommandSlot command;
    command.kind.store(static_cast<uint8_t>(in.operand), std::memory_order_relaxed);
    std::strncpy(command.name, in.node->symbol->name.get(), commandNameSize - 1);
    std::memcpy(command.args, args, sizeof command.args);
    return postCommand(session.ring, command, in.operand >= 50, session.runFlag);
}

struct CallFrame {
    const Instruction *returnTo;      // the instruction after the call
    ScriptNode *call;                 // the call node, which receives the result
    const ScriptFunction *function;   // the function running
    size_t savedAt;                   // where the caller's values of its locals start in `saved`
};

}  // namespace

void runScript(ScriptSession &session) {
    const ScriptCode &code = session.code;
    const std::atomic<bool> &runFlag = session.runFlag;
    uint32_t randomState = session.randomSeed;
    std::vector<float> stack(static_cast<size_t>(code.stackNeed) + 1);
    std::vector<CallFrame> frames;
    std::vector<float> saved;  // callers' values of the locals of the calls in progress
    const Instruction *const start = code.instructions.data();
    const Instruction *pc = start;
    float *sp = stack.data();  // next free place on the value stack

    for (;;) {
        const Instruction &in = *pc++;
        switch (in.op) {
        case opPushConstant:
            *sp++ = in.constant;
            break;
        case opRead:
            *sp++ = in.node->value = *in.cell;
            break;
        case opReadElement: {
            const int32_t i = truncateToInt(sp[-1]);
            sp[-1] = in.node->value = static_cast<uint32_t>(i) < static_cast<uint32_t>(in.count) ? in.cell[i] : 0.0f;
            break;
        }
        case opPushZero:
            *sp++ = in.node->value = 0.0f;
            break;
        case opStore:
            *in.cell = in.node->value = sp[-1];
            break;
        case opStoreElement: {
            const int32_t i = truncateToInt(*--sp);
            if (static_cast<uint32_t>(i) < static_cast<uint32_t>(in.count)) in.cell[i] = sp[-1];
            in.node->value = sp[-1];
            break;
        }
        case opKeep:
            in.node->value = sp[-1];
            break;
        case opPop:
            --sp;
            break;
        case opAdd:
            --sp;
            sp[-1] = in.node->value = sp[-1] + sp[0];
            break;
        case opSubtract:
            --sp;
            sp[-1] = in.node->value = sp[-1] - sp[0];
            break;
        case opMultiply:
            --sp;
            sp[-1] = in.node->value = sp[-1] * sp[0];
            break;
        case opDivide:
            --sp;
            sp[-1] = in.node->value = sp[-1] / sp[0];
            break;
        case opRemainder:
            --sp;
            sp[-1] = in.node->value = remainderOf(sp[-1], sp[0]);
            break;
        case opEqual:
            --sp;
            sp[-1] = in.node->value = sp[-1] == sp[0] ? 1.0f : 0.0f;
            break;
        case opNotEqual:
            --sp;
            sp[-1] = in.node->value = sp[-1] != sp[0] ? 1.0f : 0.0f;
            break;
        case opGreater:
            --sp;
            sp[-1] = in.node->value = sp[-1] > sp[0] ? 1.0f : 0.0f;
            break;
        case opLess:
            --sp;
            sp[-1] = in.node->value = sp[-1] < sp[0] ? 1.0f : 0.0f;
            break;
        case opGreaterEqual:
            --sp;
            sp[-1] = in.node->value = sp[-1] >= sp[0] ? 1.0f : 0.0f;
            break;
        case opLessEqual:
            --sp;
            sp[-1] = in.node->value = sp[-1] <= sp[0] ? 1.0f : 0.0f;
            break;
        case opAnd:
            --sp;
            sp[-1] = in.node->value = isTrue(sp[-1]) && isTrue(sp[0]) ? 1.0f : 0.0f;
            break;
        case opOr:
            --sp;
            sp[-1] = in.node->value = isTrue(sp[-1]) || isTrue(sp[0]) ? 1.0f : 0.0f;
            break;
        case opNegate:
            sp[-1] = in.node->value = -sp[-1];
            break;
        case opNot:
            sp[-1] = in.node->value = isTrue(sp[-1]) ? 0.0f : 1.0f;
            break;
        case opInt:
            sp[-1] = in.node->value = static_cast<float>(truncateToInt(sp[-1]));
            break;
        case opIncrement:
            sp[-1] = in.node->value = sp[-1] + 1.0f;
            break;
        case opDecrement:
            sp[-1] = in.node->value = sp[-1] - 1.0f;
            break;
        case opSin: case opCos: case opTan: case opAsin: case opAcos: case opAtan: case opSqrt:
            sp[-1] = in.node->value = mathFunction(in.op, sp[-1]);
            break;
        case opRandom:
            *sp++ = in.node->value = static_cast<float>(nextRandom(randomState)) / 32767.0f;
            break;
        case opRandomRange:
            --sp;
            sp[-1] = in.node->value = randomInRange(randomState, sp[-1], sp[0]);
            break;
        case opTime:
            *sp++ = in.node->value = static_cast<float>(platform::tick());
            break;
        case opJump:
            if (!runFlag.load(std::memory_order_relaxed)) return;
            pc = start + in.operand;
            break;
        case opJumpIfZero:
            if (*--sp == 0.0f) pc = start + in.operand;
            break;
        case opCall: {
            if (!runFlag.load(std::memory_order_relaxed)) return;
            sp -= in.count;
            if (in.operand < 0) {
                // Not a defined function: the call yields 0.
                *sp++ = in.node->value = 0.0f;
                break;
            }
            const ScriptFunction &function = code.functions[in.operand];
            if (frames.size() >= static_cast<size_t>(maxCallDepth)) {
                const std::string text = "script error\nfunction calls nested deeper than " +
                                         std::to_string(maxCallDepth) + ": '" + function.symbol->name.get() + "'";
                platform::messageBox(engineTitle, text.c_str());
                return;
            }
            const size_t used = static_cast<size_t>(sp - stack.data());
            const size_t needed = used + in.count + static_cast<size_t>(function.stackNeed) + 1;
            if (needed > stack.size()) {
                stack.resize(std::max(needed, stack.size() * 2));
                sp = stack.data() + used;
            }
            // Each call starts with its locals at 0; the caller's values come back on return.
            frames.push_back({pc, in.node, &function, saved.size()});
            for (float *cell : function.locals) {
                saved.push_back(*cell);
                *cell = 0.0f;
            }
            // Arguments by value into the parameters, in declaration order.
            const std::vector<ScriptSymbol *> &parameters = function.symbol->parameters;
            const size_t bound = std::min(parameters.size(), static_cast<size_t>(in.count));
            for (size_t i = 0; i < bound; ++i) parameters[i]->value = sp[i];
            pc = start + function.entry;
            break;
        }
        case opReturn: {
            const float result = *--sp;
            // A return outside any function ends the script.
            if (frames.empty()) return;
            const CallFrame frame = frames.back();
            frames.pop_back();
            const std::vector<float *> &locals = frame.function->locals;
            for (size_t i = 0; i < locals.size(); ++i) *locals[i] = saved[frame.savedAt + i];
            saved.resize(frame.savedAt);
            *sp++ = frame.call->value = result;
            pc = frame.returnTo;
            break;
        }
        case opEnd:
            return;
        case opPrint:
            if (!runFlag.load(std::memory_order_relaxed)) return;
            showPrint(*--sp);
            break;
        case opPrintText:
            if (!runFlag.load(std::memory_order_relaxed)) return;
            showPrintText(in.node->symbol);
            break;
        case opSleep:
            if (!runFlag.load(std::memory_order_relaxed)) return;
            sleepScript(*--sp);
            break;
        case opExit:
            if (!runFlag.load(std::memory_order_relaxed)) return;
            // The whole process ends at once; buffered output goes out first.
            std::fflush(nullptr);
            std::_Exit(0);
        case opPost: {
            if (!runFlag.load(std::memory_order_relaxed)) return;
            sp -= 5;
            const int32_t result = postStatement(session, in, sp);
            in.node->value = in.operand >= 50 ? static_cast<float>(result) : 0.0f;
            if (in.operand >= 50) *sp++ = in.node->value;
            break;
        }
        }
    }
}

}  // namespace tessary
