// Scripts nested as deeply as the parser takes them, and far deeper: chains of every unary
// and binary operator, of statements, calls and indices. Each ends in a clear error naming
// its line, or runs; none overflows the stack of a thread of 8 MB, in any build (the
// sanitizers make the compiler's frames several times larger).
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/parser.h"
#include "script_helpers.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

std::string repeat(const std::string &text, int n) {
    std::string result;
    result.reserve(text.size() * n);
    for (int i = 0; i < n; ++i) result += text;
    return result;
}

// Runs work on a thread of its own with an 8 MB stack, as the main thread has.
void onEightMegabyteStack(const std::function<void()> &work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{8} << 20);
    pthread_t thread;
    auto *job = new std::function<void()>(work);
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void *argument) -> void * {
        const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()> *>(argument));
        (*owned)();
        return nullptr;
    }, job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// What becomes of a script: the parse's errors, else the compiler's, else "runs" once it ran.
std::string outcome(const std::string &script) {
    ParseResult parsed = parseScriptText(script);
    if (parsed.errorCount != 0) return messages(parsed);
    const ScriptCode code = compileScript(*parsed.program);
    if (!code.error.empty()) return scriptErrorText(code.errorLine, code.error);
    ScriptSession session;
    session.code = code;
    session.program = std::move(parsed.program);
    session.runFlag.store(true);
    runScript(session);
    return "runs";
}

// The largest depth up to 100,000 that the parser takes: all of it for a chain that keeps
// the parser's stack flat, else at most one level per state of its stack (10000).
int deepestParsed(const std::function<std::string(int)> &chain) {
    if (parseScriptText(chain(100000)).errorCount == 0) return 100000;
    int good = 1, bad = 10001;
    while (bad - good > 1) {
        const int middle = (good + bad) / 2;
        (parseScriptText(chain(middle)).errorCount == 0 ? good : bad) = middle;
    }
    return good;
}

struct Chain {
    std::string label;
    std::function<std::string(int)> script;  // the script with a chain of depth n on line 3
    bool nests = true;                       // false: the tree stays flat (left chains, unary +)
};

std::vector<Chain> chains() {
    std::vector<Chain> list;
    const std::string head = "array a[2];\nfunction f(v) { return v; }\n";
    for (const char *op : {"!", "-", "+"})
        list.push_back({std::string("unary ") + op, [=](int n) { return head + "x = " + repeat(std::string(op) + " ", n) + "1;"; }, *op != '+'});
    for (const char *f : {"int", "sin", "cos", "tan", "asin", "acos", "atan", "sqrt", "f"})
        list.push_back({std::string(f) + "()", [=](int n) { return head + "x = " + repeat(std::string(f) + "(", n) + "1" + repeat(")", n) + ";"; }});
    for (const char *op : {"+", "-", "*", "/", "%", "==", "!=", ">", "<", ">=", "<=", "&&", "||"}) {
        list.push_back({std::string("left ") + op, [=](int n) { return head + "x = 1" + repeat(std::string(" ") + op + " 1", n) + ";"; },
                        false});
        list.push_back({std::string("right ") + op,
                        [=](int n) { return head + "x = " + repeat(std::string("1 ") + op + " (", n) + "1" + repeat(")", n) + ";"; }});
    }
    for (const char *op : {"=", "+=", "-=", "*=", "/=", "%="})
        list.push_back({std::string("assign ") + op, [=](int n) { return head + "x = " + repeat(std::string("x ") + op + " ", n) + "1;"; }});
    list.push_back({"index", [=](int n) { return head + "x = " + repeat("a[", n) + "0" + repeat("]", n) + ";"; }});
    list.push_back({"if", [=](int n) { return head + repeat("if (1) ", n) + "x = 1;"; }});
    list.push_back({"while", [=](int n) { return head + repeat("while (x) ", n) + "x = 0;"; }});
    list.push_back({"block", [=](int n) { return head + repeat("{ ", n) + "x = 1;" + repeat(" }", n); }});
    return list;
}

}  // namespace

TEST(DeepNesting, EveryChainEndsInAClearErrorOrRuns) {
    const std::string tooDeep = "script.txt:3: expressions or statements nested more than " + std::to_string(maxNesting) + " deep";
    const std::string exhausted = "script.txt:3: memory exhausted";
    for (const Chain &chain : chains()) {
        const int deepest = deepestParsed(chain.script);
        for (const int depth : {deepest, 100000}) {
            std::string result;
            onEightMegabyteStack([&] { result = outcome(chain.script(depth)); });
            const bool clear = result == "runs" || result == tooDeep || result == exhausted;
            EXPECT_TRUE(clear) << chain.label << " at depth " << depth << ": " << result;
            if (depth == deepest)
                EXPECT_EQ(result, chain.nests ? tooDeep : "runs") << chain.label << ": the parser took " << depth << " levels";
        }
    }
}

TEST(DeepNesting, ScriptsWithinTheBoundRun) {
    const std::string script = "x = " + repeat("-(", maxNesting - 10) + "1" + repeat(")", maxNesting - 10) + ";\n";
    EXPECT_EQ(value(*run(script), "x"), 1) << "an even number of negations";
    // A ladder of else-ifs longer than the bound is one level deep.
    std::string ladder = "x = 1400;\nif (x == 0) y = 0;";
    for (int k = 1; k < 1500; ++k) ladder += " else if (x == " + std::to_string(k) + ") y = " + std::to_string(k) + ";";
    ladder += " else y = -1;\n";
    EXPECT_EQ(value(*run(ladder), "y"), 1400);
}
