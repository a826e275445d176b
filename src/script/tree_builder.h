// The builder functions that the grammar's actions call, one call per action, and the
// state of the parse in progress. Main thread, during a parse only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "script/lexer.h"
#include "script/parser.h"
#include "script/tree.h"

namespace tessary {

// Starts a parse into result (its program must exist); endParse forgets it.
void beginParse(ParseResult &result);
// After the grammar is done: checks the calls of functions defined further on, and puts the
// messages in line order.
void finishParse();
void endParse();

// The first line of the rule about to be reduced: the nodes its action makes begin there.
void setRuleLine(int32_t line);

// The program's root (rule 1).
void setRoot(ScriptNode *root);

// A node with the given kind and children; the symbol and value stay empty.
ScriptNode *makeNode(NodeKind kind, ScriptNode *child1 = nullptr, ScriptNode *child2 = nullptr,
                     ScriptNode *child3 = nullptr, ScriptNode *child4 = nullptr);
// A node that refers to a symbol: variable, target, print text, call, load, new, delete, status.
ScriptNode *makeSymbolNode(NodeKind kind, ScriptSymbol *symbol, ScriptNode *child1 = nullptr,
                           ScriptNode *child2 = nullptr);
// A number literal.
ScriptNode *makeNumber(float value);
// An if or, with an else branch, an if-else node.
ScriptNode *makeIf(ScriptNode *condition, ScriptNode *then, ScriptNode *otherwise);
// A scene statement: the command name and up to five operands (handle and arguments).
ScriptNode *makeCommand(NodeKind kind, ScriptSymbol *name, ScriptNode *a = nullptr, ScriptNode *b = nullptr,
                        ScriptNode *c = nullptr, ScriptNode *d = nullptr, ScriptNode *e = nullptr);
// A name between double quotes used as a file, class or image name.
ScriptNode *makeNamed(NodeKind kind, ScriptSymbol *name, ScriptNode *child1 = nullptr,
                      ScriptNode *child2 = nullptr);
// A call: checks the argument count against the function's parameters, now or, for a name
// that is no function yet, when the parse finishes.
ScriptNode *makeCall(ScriptSymbol *function, ScriptNode *arguments);
// 'array name[count];': allocates the storage now. Returns an empty node.
ScriptNode *declareArray(ScriptSymbol *array, float count);

// A function definition: entered right after its name, left after its body.
void beginFunction(ScriptSymbol *function);
void endFunction(ScriptSymbol *function, ScriptNode *body);
void addParameter(ScriptSymbol *parameter);

// Identifier resolution in the current function's scope; a new symbol copies the name.
ScriptSymbol *resolveIdentifier(ScriptName name);
// A keyword used as a word (a command name, a quoted name), resolved as an identifier of
// the same text.
ScriptSymbol *resolveKeyword(const char *text);

// A token the grammar could not take, and what it could have taken there.
struct SyntaxError {
    int found = 0;                  // token code of the look-ahead (0: the end of the input)
    std::string_view foundText;     // a name's text
    float foundNumber = 0;          // a number's value
    int rejectedByte = -1;          // the byte of a token the scanner rejected (TT_ERROR)
    int32_t line = 1;               // where the look-ahead token is
    int32_t previousLine = 1;       // where the token before it is
    std::vector<int> expected;      // token codes the grammar would have taken
};
// Reports a syntax error: what was found and, when few, what was expected; a missing ';' at
// the end of a line at that line.
void reportSyntaxError(const SyntaxError &error);
// The grammar's other errors ("memory exhausted"), at the line the scanner has reached.
void reportParseFailure(const char *message);

}  // namespace tessary
