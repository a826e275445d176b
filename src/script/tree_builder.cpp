// The grammar's builder functions: nodes, symbol resolution, parse-time checks and error
// reports. Main thread, during a parse. Everything built goes into the parse's program.
#include "script/tree_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "grammar.hpp"
#include "script/huge_pages.h"
#include "script/lexer.h"

namespace tessary {

namespace {

struct ParseState {
    ParseResult *result = nullptr;
    ScriptProgram *program = nullptr;
    ScriptSymbol *currentFunction = nullptr;  // the definition being read, or none
    int64_t arrayElements = 0;                 // elements of every array declared so far
    int32_t ruleLine = 1;                      // first line of the rule being reduced
    std::vector<ScriptNode *> laterCalls;      // calls of names that were no function yet
};
ParseState state;

// A finding of the parse; an error is counted, so the script does not run.
void addMessage(int32_t line, const std::string &what, Severity severity = Severity::error) {
    if (severity == Severity::error) state.result->errorCount += 1;
    state.result->messages.push_back({line, what, severity});
}

// The errors other than syntax errors, at the line where the rule that met them begins.
void reportError(const std::string &what) { addMessage(state.ruleLine, what); }

// Names that travel in a command must fit its name field.
void checkCommandName(const ScriptSymbol *name) {
    if (std::strlen(name->name.get()) <= maxCommandNameLength) return;
    reportError("name longer than " + std::to_string(maxCommandNameLength) + " characters: '" + name->name.get() +
                "'");
}

// Argument count of a call's list: an empty node 0, a chain of cells the cells plus one.
int32_t countArguments(const ScriptNode *list) {
    if (!list || list->kind == nodeEmpty) return 0;
    int32_t count = 1;
    for (; list->kind == nodeArgument; list = list->child2) count += 1;
    return count;
}

// Kinds whose evaluation assigns a variable, directly or through a call's body.
bool assignsItself(int32_t kind) {
    return kind == nodeAssign || kind == nodeIncrement || kind == nodeDecrement ||
           (kind >= nodeAddTo && kind <= nodeMultiplyBy) || kind == nodeRemainderBy || kind == nodeCall;
}

bool assignsThrough(const ScriptNode *child) { return child && child->assigns; }

// A call's argument count against its function's parameters.
void checkArgumentCount(const ScriptNode &call) {
    const int32_t found = countArguments(call.child1);
    const auto expected = static_cast<int32_t>(call.symbol->parameters.size());
    if (found == expected) return;
    addMessage(call.line, "wrong number of arguments in call to '" + std::string(call.symbol->name.get()) + "' (" +
                              std::to_string(found) + " instead of " + std::to_string(expected) + ")");
}

// FNV-1a over the name, started from the scope: names are short, and hashing them here costs
// less than a call into the library's string hash.
size_t hashName(const ScriptSymbol *scope, std::string_view name) {
    uint64_t hash = 14695981039346656037u ^ reinterpret_cast<uintptr_t>(scope);
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return hash;
}

ScriptSymbol *findSymbol(const ScriptProgram &program, const ScriptSymbol *scope, std::string_view name) {
    const std::vector<ScriptSymbol *> &slots = program.symbolSlots;
    if (slots.empty()) return nullptr;
    const size_t mask = slots.size() - 1;
    for (size_t i = hashName(scope, name) & mask;; i = (i + 1) & mask) {
        ScriptSymbol *symbol = slots[i];
        if (!symbol) return nullptr;
        if (symbol->scope == scope && std::strncmp(symbol->name.get(), name.data(), name.size()) == 0 &&
            symbol->name[name.size()] == '\0')
            return symbol;
    }
}

void placeSymbol(std::vector<ScriptSymbol *> &slots, ScriptSymbol *symbol) {
    const size_t mask = slots.size() - 1;
    size_t i = hashName(symbol->scope, symbol->name.get()) & mask;
    while (slots[i]) i = (i + 1) & mask;
    slots[i] = symbol;
}

// Adds the program's newest symbol to the lookup table, doubling the table first when it
// would be more than half full.
void indexSymbol(ScriptProgram &program, ScriptSymbol *symbol) {
    if (2 * program.symbols.size() > program.symbolSlots.size()) {
        program.symbolSlots.assign(std::max<size_t>(64, 2 * program.symbolSlots.size()), nullptr);
        for (ScriptSymbol &each : program.symbols)
            if (&each != symbol) placeSymbol(program.symbolSlots, &each);
    }
    placeSymbol(program.symbolSlots, symbol);
}

// A call of a name that no definition made a function. With arguments it is an error, as
// the count cannot match; without, it yields 0 and the script runs, but --check says so.
void reportUndefinedCall(const ScriptNode &call) {
    const ScriptSymbol &name = *call.symbol;
    std::string what = "call of undefined function '" + std::string(name.name.get()) + "'";
    const ScriptSymbol *global = findSymbol(*state.program, nullptr, name.name.get());
    if (name.scope && global && global->kind == symbolFunction)
        what += " (a function's body sees only its own parameters and variables)";
    addMessage(call.line, what, countArguments(call.child1) > 0 ? Severity::error : Severity::mistake);
}

// A byte the scanner rejected, as a reader can see it: the character when it is printable.
std::string describeByte(int byte) {
    char text[40];
    if (byte > 32 && byte < 127)
        std::snprintf(text, sizeof text, "unexpected character '%c'", byte);
    else
        std::snprintf(text, sizeof text, "unexpected byte 0x%02X", byte);
    return text;
}

// A syntax error lists what could have come instead only when that is a short list.
constexpr size_t maxExpectedTokens = 4;

// A token that could have come, as a message names it: by its spelling, or by what it is.
std::string describeExpected(int code) {
    if (code == 0) return "the end of the script";
    if (code == T_ID) return "a name";
    if (code == T_NUM) return "a number";
    const char *spelling = scriptTokenSpelling(code);
    return spelling ? "'" + std::string(spelling) + "'" : "token " + std::to_string(code);
}

// The token that came instead: a name or a number by its text.
std::string describeFound(const SyntaxError &error) {
    if (error.found == 0) return "end of the script";
    if (error.found == T_ID && !error.foundText.empty()) return "'" + std::string(error.foundText) + "'";
    if (error.found == T_NUM) {
        char value[32];
        std::snprintf(value, sizeof value, "'%g'", static_cast<double>(error.foundNumber));
        return value;
    }
    return describeExpected(error.found);
}

// The tokens an expression can start with: where all could come, "an expression" could.
constexpr int expressionStarts[] = {T_ID,    T_NUM,  T_OPENPAR, T_SUB,  T_ADD,  T_NOT,    T_INCREMENT,
                                    T_DECREMENT, T_INT, T_SIN, T_COS, T_TAN, T_ASIN, T_ACOS, T_ATAN,
                                    T_SQRT,  T_RANDOM, T_TIME, T_LOAD, T_NEW, T_DELETE, T_STATUS};

// What could have come, as a message lists it: a whole set of expression starts as one.
std::vector<std::string> describeExpectedTokens(const std::vector<int> &expected) {
    const auto has = [&](int code) { return std::find(expected.begin(), expected.end(), code) != expected.end(); };
    const bool expression = std::all_of(std::begin(expressionStarts), std::end(expressionStarts), has);
    std::vector<std::string> names;
    if (expression) names.push_back("an expression");
    for (int code : expected)
        if (!expression || std::find(std::begin(expressionStarts), std::end(expressionStarts), code) == std::end(expressionStarts))
            names.push_back(describeExpected(code));
    return names;
}

// Nodes of the first block: a small script needs no more. Later blocks fill huge pages.
constexpr size_t firstBlockNodes = 4096;

void addNodeBlock(ScriptProgram &program) {
    const bool first = program.nodeBlocks.empty();
    const size_t count = first ? firstBlockNodes : hugePageBytes / sizeof(ScriptNode);
    void *memory = first ? std::malloc(count * sizeof(ScriptNode)) : allocateHugePages(hugePageBytes);
    if (!memory) throw std::bad_alloc();
    auto *block = static_cast<ScriptNode *>(memory);
    program.nodeBlocks.emplace_back(block);
    program.freeNode = block;
    program.blockEnd = block + count;
}

}  // namespace

void beginParse(ParseResult &result) {
    state = ParseState{};
    state.result = &result;
    state.program = result.program.get();
}

void finishParse() {
    for (const ScriptNode *call : state.laterCalls) {
        if (call->symbol->kind == symbolFunction) checkArgumentCount(*call);
        else reportUndefinedCall(*call);
    }
    std::vector<ScriptMessage> &messages = state.result->messages;
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ScriptMessage &a, const ScriptMessage &b) { return a.line < b.line; });
}

void endParse() { state = ParseState{}; }

void setRuleLine(int32_t line) { state.ruleLine = line; }

void setRoot(ScriptNode *root) { state.program->root = root; }

ScriptNode *makeNode(NodeKind kind, ScriptNode *child1, ScriptNode *child2, ScriptNode *child3,
                     ScriptNode *child4) {
    const bool assigns = assignsItself(kind) || assignsThrough(child1) || assignsThrough(child2) ||
                         assignsThrough(child3) || assignsThrough(child4);
    ScriptProgram &program = *state.program;
    if (program.freeNode == program.blockEnd) addNodeBlock(program);
    program.nodeCount += 1;
    ScriptNode *node = program.freeNode++;
    *node = ScriptNode{kind, 0.0f, nullptr, child1, child2, child3, child4, nullptr, assigns, state.ruleLine};
    return node;
}

ScriptNode *makeSymbolNode(NodeKind kind, ScriptSymbol *symbol, ScriptNode *child1, ScriptNode *child2) {
    ScriptNode *node = makeNode(kind, child1, child2);
    node->symbol = symbol;
    return node;
}

ScriptNode *makeNumber(float value) {
    ScriptNode *node = makeNode(nodeNumber);
    node->value = value;
    return node;
}

ScriptNode *makeIf(ScriptNode *condition, ScriptNode *then, ScriptNode *otherwise) {
    if (!otherwise) return makeNode(nodeIf, condition, then);
    return makeNode(nodeIfElse, condition, then, otherwise);
}

ScriptNode *makeCommand(NodeKind kind, ScriptSymbol *name, ScriptNode *a, ScriptNode *b, ScriptNode *c,
                        ScriptNode *d, ScriptNode *e) {
    checkCommandName(name);
    ScriptNode *node = makeNode(kind, a, b, c, d);
    node->symbol = name;
    node->child5 = e;
    node->assigns = node->assigns || assignsThrough(e);
    return node;
}

ScriptNode *makeNamed(NodeKind kind, ScriptSymbol *name, ScriptNode *child1, ScriptNode *child2) {
    checkCommandName(name);
    return makeSymbolNode(kind, name, child1, child2);
}

ScriptNode *makeCall(ScriptSymbol *function, ScriptNode *arguments) {
    ScriptNode *call = makeSymbolNode(nodeCall, function, arguments);
    // A function defined further on is checked once the whole script is read.
    if (function->kind == symbolFunction) checkArgumentCount(*call);
    else state.laterCalls.push_back(call);
    return call;
}

ScriptNode *declareArray(ScriptSymbol *array, float count) {
    // The count has no sign; above the limit (or infinite) no storage is asked for.
    const int32_t n = count <= static_cast<float>(maxArrayElements) ? static_cast<int32_t>(count) : -1;
    // A declared-again array gives its old storage back.
    const int64_t others = state.arrayElements - (array->elements ? array->elementCount : 0);
    if (n >= 0 && others + n > maxArrayElements) {
        reportError("arrays too large together: '" + std::string(array->name.get()) + "'");
        return makeNode(nodeEmpty);
    }
    float *storage = n >= 0 ? new (std::nothrow) float[n]() : nullptr;
    if (!storage) {
        reportError("array too large: '" + std::string(array->name.get()) + "'");
        return makeNode(nodeEmpty);
    }
    array->elements.reset(storage);
    array->elementCount = n;
    array->kind = symbolArray;
    state.arrayElements = others + n;
    return makeNode(nodeEmpty);
}

void beginFunction(ScriptSymbol *function) {
    state.currentFunction = function;
    function->kind = symbolFunction;
}

void endFunction(ScriptSymbol *function, ScriptNode *body) {
    function->body = body;
    state.currentFunction = nullptr;
}

void addParameter(ScriptSymbol *parameter) { state.currentFunction->parameters.push_back(parameter); }

ScriptSymbol *resolveIdentifier(ScriptName name) {
    ScriptProgram &program = *state.program;
    const std::string_view text(name.text, static_cast<size_t>(name.length));
    if (ScriptSymbol *found = findSymbol(program, state.currentFunction, text)) return found;
    ScriptSymbol &symbol = program.symbols.emplace_back();
    symbol.name.reset(new char[text.size() + 1]);
    std::memcpy(symbol.name.get(), text.data(), text.size());
    symbol.name[text.size()] = '\0';
    symbol.scope = state.currentFunction;
    if (program.lastSymbol) program.lastSymbol->next = &symbol;
    else program.firstSymbol = &symbol;
    program.lastSymbol = &symbol;
    indexSymbol(program, &symbol);
    return &symbol;
}

ScriptSymbol *resolveKeyword(const char *text) {
    return resolveIdentifier({text, static_cast<int32_t>(std::strlen(text))});
}

void reportSyntaxError(const SyntaxError &error) {
    const auto &expected = error.expected;
    const auto has = [&](int code) { return std::find(expected.begin(), expected.end(), code) != expected.end(); };
    // Where a statement may start, an empty statement ';' may too: no sign of a missing one.
    const bool semicolonMissing = has(T_ENDSTMT) && !has(T_IF) && (error.found == 0 || error.line > error.previousLine);
    int32_t line = error.found == 0 ? error.previousLine : error.line;
    std::string what = "syntax error: ";
    if (error.found == TT_ERROR) {
        what += describeByte(error.rejectedByte);
    } else if (semicolonMissing) {
        // The statement before ends without its ';': say so where it ends.
        what += "missing ';' at the end of the line";
        line = error.previousLine;
    } else if (error.found == 0 && has(T_ENDCS)) {
        what += "missing '}' at the end of the script";
    } else {
        what += "unexpected " + describeFound(error);
        const std::vector<std::string> names = describeExpectedTokens(expected);
        for (size_t i = 0; i < names.size() && names.size() <= maxExpectedTokens; ++i)
            what += (i == 0 ? ", expected " : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    addMessage(line, what);
    state.result->quitRequested = true;
}

void reportParseFailure(const char *message) {
    addMessage(scriptLine, message);
    state.result->quitRequested = true;
}

}  // namespace tessary
