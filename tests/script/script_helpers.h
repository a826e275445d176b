// Helpers of the script tests: tree dumps, symbol look-up, and running scripts with or
// without a fake scene command dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/parser.h"
#include "script/runner.h"
#include "script/script_errors.h"
#include "wait_until.h"

namespace tessary::testing {

inline const char *nodeLabel(int32_t kind) {
    static const char *const labels[] = {
        "seq", "empty", "expr", "print", "while", "if", "ifelse", "error", "sleep", "object", "deform",
        "scene", "skybox", "flare", "light", "water", "bloom", "blur", "shadow", "csg", "glow", "fluide",
        "framer", "load", "delete", "new", "texgfx", "particle", "radio", "status", "sin", "cos", "tan",
        "asin", "acos", "atan", "sqrt", "random", "==", "!=", ">", "<", ">=", "<=", "=", "+", "-", "*",
        "/", "var", "num", "neg", "time", "target", "++", "--", "+=", "-=", "/=", "*=", "for", "%", "%=",
        "int", "&&", "||", "!", "arg", "call", "exit", "return"};
    static_assert(std::size(labels) == nodeReturn + 1);
    return kind >= 0 && kind <= nodeReturn ? labels[kind] : "?";
}

// The tree of a node as a bracketed expression: "(+ x 2)", "(object position h 1 2)";
// variables and targets by name ("a[i]"), numbers by value, statement lists as "{...}".
inline std::string dump(const ScriptNode *node) {
    if (!node) return "null";
    if (node->kind == nodeNumber) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(node->value));
        return text;
    }
    if (node->kind == nodeVariable || node->kind == nodeTarget) {
        std::string name = node->symbol->name.get();
        return node->child1 ? name + "[" + dump(node->child1) + "]" : name;
    }
    if (node->kind == nodeSequence) {
        std::vector<const ScriptNode *> chain;
        for (; node->kind == nodeSequence; node = node->child1) chain.push_back(node->child2);
        std::string text = "{";
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) text += (text.size() > 1 ? " " : "") + dump(*it);
        return text + "}";
    }
    std::string text = std::string("(") + nodeLabel(node->kind);
    if (node->symbol) text += std::string(" ") + node->symbol->name.get();
    for (const ScriptNode *child : {node->child1, node->child2, node->child3, node->child4, node->child5})
        if (child) text += " " + dump(child);
    return text + ")";
}

// The statements of a program's root, one dump each ("null" for a function definition).
inline std::vector<std::string> statements(const ParseResult &parsed) {
    std::vector<std::string> result;
    const ScriptNode *node = parsed.program->root;
    for (; node && node->kind == nodeSequence; node = node->child1) result.insert(result.begin(), dump(node->child2));
    return result;
}

// All message texts of a parse, joined by " | ".
inline std::string messages(const ParseResult &parsed) {
    std::string text;
    for (const ScriptMessage &message : parsed.messages) text += (text.empty() ? "" : " | ") + scriptErrorText(message.line, message.what);
    return text;
}

inline const ScriptSymbol *globalSymbol(const ScriptProgram &program, const char *name) {
    for (const ScriptSymbol *symbol = program.firstSymbol; symbol; symbol = symbol->next)
        if (!symbol->scope && std::string(symbol->name.get()) == name) return symbol;
    return nullptr;
}

// Parses and compiles a clean script into a session ready to run.
inline std::shared_ptr<ScriptSession> prepare(const std::string &text) {
    ParseResult parsed = parseScriptText(text);
    EXPECT_EQ(parsed.errorCount, 0) << messages(parsed);
    auto session = std::make_shared<ScriptSession>();
    session->code = compileScript(*parsed.program);
    EXPECT_EQ(session->code.error, "");
    session->program = std::move(parsed.program);
    resetRing(session->ring);
    session->runFlag.store(true);
    return session;
}

// Runs a script without scene statements to its end on this thread.
inline std::shared_ptr<ScriptSession> run(const std::string &text) {
    auto session = prepare(text);
    runScript(*session);
    return session;
}

// A global variable's value after the run; NaN when there is no such variable.
inline float value(const ScriptSession &session, const char *name) {
    const ScriptSymbol *symbol = globalSymbol(*session.program, name);
    return symbol ? symbol->value : std::numeric_limits<float>::quiet_NaN();
}

// A command as the fake dispatcher received it.
struct ReceivedCommand {
    int kind;
    std::string name;
    std::array<float, 5> args;
};

inline std::vector<ReceivedCommand> *receiving = nullptr;
inline int32_t answering = 0;

// Records every command and answers `answering`.
inline bool recordingDispatch(Engine &, uint8_t kind, const char *name, const float args[5], int32_t &result) {
    receiving->push_back({kind, name, {args[0], args[1], args[2], args[3], args[4]}});
    result = answering;
    return true;
}

// Runs a script on the script thread while this thread executes its commands through the
// recording dispatcher, which answers `answer` to every one. A script that does not start
// fails the test and gives null.
inline std::shared_ptr<ScriptSession> runWithCommands(const std::string &text, std::vector<ReceivedCommand> &received,
                                                      int32_t answer = 0) {
    receiving = &received;
    answering = answer;
    Engine engine;
    auto owned = std::make_unique<ScriptRunner>();
    ScriptRunner &runner = *owned;
    runner.engine = &engine;
    if (!launchScript(runner, parseScriptText(text))) {
        ADD_FAILURE() << "the script did not start:\n" << text;
        return nullptr;
    }
    engine.table.runner.instance = std::move(owned);
    const std::shared_ptr<ScriptSession> session = runner.session;
    const auto ended = [&] {
        drainCommands(runner, recordingDispatch);
        return !session->runFlag.load();
    };
    if (!waitUntil(ended, "the script to end")) session->runFlag.store(false);
    drainCommands(runner, recordingDispatch);
    discardRunner(runner);
    return session;
}

}  // namespace tessary::testing
