// The syntax tree and symbol table of a parsed script.
// Built on the main thread by the grammar; afterwards read and updated (node and variable
// values) by the script thread only. A ScriptProgram owns every node, symbol and name.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace tessary {

// Node kinds; the comment names the children in order and whether the symbol is used.
enum NodeKind : int32_t {
    nodeSequence = 0,             // 1 earlier statements, 2 last statement (may be null)
    nodeEmpty = 1,                // -
    nodeExpressionStatement = 2,  // 1 expression
    nodePrint = 3,                // 1 expression, or none and the symbol's name is printed
    nodeWhile = 4,                // 1 condition, 2 body
    nodeIf = 5,                   // 1 condition, 2 then-statement
    nodeIfElse = 6,               // 1 condition, 2 then-statement, 3 else-statement
    nodeErrorStatement = 7,       // - (a statement that had a syntax error)
    nodeSleep = 8,                // 1 milliseconds
    nodeObjectCommand = 9,        // symbol: command name; 1 handle, 2-5 arguments
    nodeDeformCommand = 10,       // as object
    nodeSceneCommand = 11,        // symbol: command name; 1-5 arguments
    nodeSkyboxCommand = 12,       // symbol: command or image name; 1-3 arguments
    nodeFlareCommand = 13,        // as object
    nodeLightCommand = 14,        // as object, 2-4 arguments
    nodeWaterCommand = 15,        // as light
    nodeBloomCommand = 16,        // as object
    nodeBlurCommand = 17,         // as object
    nodeShadowCommand = 18,       // as object
    nodeCsgCommand = 19,          // as object
    nodeGlowCommand = 20,         // as object
    nodeFluideCommand = 21,       // as object
    nodeFramerCommand = 22,       // as object
    nodeLoad = 23,                // symbol: file name; 1 optional argument
    nodeDelete = 24,              // symbol: class name; 1 optional argument
    nodeNew = 25,                 // symbol: class name; 1, 2 optional arguments
    nodeTexgfxCommand = 26,       // as light
    nodeParticleCommand = 27,     // as object
    nodeRadioCommand = 28,        // symbol: command name; 1-2 arguments
    nodeStatus = 29,              // symbol: query name; 1 argument
    nodeSin = 30,                 // 30-36: 1 operand
    nodeCos = 31,
    nodeTan = 32,
    nodeAsin = 33,
    nodeAcos = 34,
    nodeAtan = 35,
    nodeSqrt = 36,
    nodeRandom = 37,              // 1 low bound, 2 high bound (both or neither)
    nodeEqual = 38,               // 38-43: 1 left, 2 right
    nodeNotEqual = 39,
    nodeGreater = 40,
    nodeLess = 41,
    nodeGreaterEqual = 42,
    nodeLessEqual = 43,
    nodeAssign = 44,              // 1 target, 2 value
    nodeAdd = 45,                 // 45-48: 1 left, 2 right
    nodeSubtract = 46,
    nodeMultiply = 47,
    nodeDivide = 48,
    nodeVariable = 49,            // symbol: variable or array; 1 element index (arrays)
    nodeNumber = 50,              // - (value holds the literal)
    nodeNegate = 51,              // 1 operand
    nodeTime = 52,                // -
    nodeTarget = 53,              // as variable: the place an assignment writes
    nodeIncrement = 54,           // 1 target
    nodeDecrement = 55,           // 1 target
    nodeAddTo = 56,               // 56-59: 1 target, 2 value
    nodeSubtractFrom = 57,
    nodeDivideBy = 58,
    nodeMultiplyBy = 59,
    nodeFor = 60,                 // 1 initial expression, 2 condition, 3 step, 4 body
    nodeRemainder = 61,           // 1 left, 2 right
    nodeRemainderBy = 62,         // 1 target, 2 value
    nodeInt = 63,                 // 1 operand
    nodeAnd = 64,                 // 1 left, 2 right
    nodeOr = 65,                  // 1 left, 2 right
    nodeNot = 66,                 // 1 operand
    nodeArgument = 67,            // 1 argument, 2 rest of the list
    nodeCall = 68,                // symbol: the function; 1 argument list
    nodeExit = 69,                // -
    nodeReturn = 70,              // 1 value: ends the function call (or the script)
};

// The scene statements: the node kind, the statement's word in the script, and the kind of
// the command it posts (0 scene, 1..16 a class, 50..53 load, delete, new, status).
struct SceneStatement {
    NodeKind node;
    const char *word;
    uint8_t commandKind;
};
inline constexpr SceneStatement sceneStatements[] = {
    {nodeSceneCommand, "scene", 0},      {nodeObjectCommand, "object", 1},     {nodeTexgfxCommand, "texgfx", 2},
    {nodeWaterCommand, "water", 3},      {nodeParticleCommand, "particle", 4}, {nodeFlareCommand, "flare", 5},
    {nodeLightCommand, "light", 6},      {nodeSkyboxCommand, "skybox", 7},     {nodeFramerCommand, "framer", 8},
    {nodeDeformCommand, "deform", 9},    {nodeRadioCommand, "radio", 10},      {nodeBloomCommand, "bloom", 11},
    {nodeBlurCommand, "blur", 12},       {nodeShadowCommand, "shadow", 13},    {nodeCsgCommand, "csg", 14},
    {nodeFluideCommand, "fluide", 15},   {nodeGlowCommand, "glow", 16},        {nodeLoad, "load", 50},
    {nodeDelete, "delete", 51},          {nodeNew, "new", 52},                 {nodeStatus, "status", 53},
};

// The scene statement of a node kind, or of a command kind; null when there is none.
inline const SceneStatement *statementOfNode(int32_t kind) {
    for (const SceneStatement &statement : sceneStatements)
        if (statement.node == kind) return &statement;
    return nullptr;
}
inline const SceneStatement *statementOfCommand(int32_t kind) {
    for (const SceneStatement &statement : sceneStatements)
        if (statement.commandKind == kind) return &statement;
    return nullptr;
}

struct ScriptSymbol;

struct ScriptNode {
    int32_t kind;                  // NodeKind
    float value;                   // literal, or the result of the latest evaluation
    ScriptSymbol *symbol;          // variable, array, function or name; may be null
    ScriptNode *child1, *child2, *child3, *child4, *child5;  // roles per kind; may be null
    bool assigns;                  // evaluating it may assign a variable (set when built)
    int32_t line;                  // script line where the node's text begins (for messages)
};

enum SymbolKind : int32_t { symbolVariable = 0, symbolArray = 2, symbolFunction = 3 };

struct ScriptSymbol {
    std::unique_ptr<char[]> name;          // the identifier's text, taken from the lexer
    float value = 0;                       // the variable's value
    int32_t kind = symbolVariable;         // SymbolKind
    ScriptSymbol *next = nullptr;          // next symbol in creation order
    std::unique_ptr<float[]> elements;     // array storage; set exactly for arrays
    int32_t elementCount = 0;              // floats in elements
    std::vector<ScriptSymbol *> parameters;  // a function's parameters in declaration order
    ScriptSymbol *scope = nullptr;         // function whose definition it was met in; null: global
    ScriptNode *body = nullptr;            // a function's body (its compound statement)
    int32_t function = -1;                 // index of the compiled body, -1 none
};

// One parsed script: the tree's root, the symbol table and the storage of both.
struct ScriptProgram {
    struct FreeNodes {
        void operator()(ScriptNode *block) const { std::free(block); }
    };

    ScriptNode *root = nullptr;            // the top statement list; null after a failed parse
    ScriptSymbol *firstSymbol = nullptr;   // the symbol table, in creation order
    ScriptSymbol *lastSymbol = nullptr;
    // Every node, in blocks that never move: a small first one, then huge pages.
    std::vector<std::unique_ptr<ScriptNode[], FreeNodes>> nodeBlocks;
    ScriptNode *freeNode = nullptr;        // the next unused node of the last block
    ScriptNode *blockEnd = nullptr;        // the end of the last block
    size_t nodeCount = 0;                  // nodes made so far
    std::deque<ScriptSymbol> symbols;      // every symbol (stable addresses)

    // Symbol lookup by scope and name: open addressing over a power-of-two table at most half
    // full (null: an empty slot); the list above keeps the order.
    std::vector<ScriptSymbol *> symbolSlots;
};

}  // namespace tessary
