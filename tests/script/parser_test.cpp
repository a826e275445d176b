// The grammar: operator structure, statement forms, scene-statement forms, symbol scopes,
// arrays, and the error reports with their lines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/command_tables.h"
#include "script/lexer.h"
#include "script/parser.h"
#include "script_helpers.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// The single statement of a one-statement script, or "syntax error" (argument counts are
// not checked here).
std::string parsed(const std::string &text) {
    const ParseResult result = parseScriptText(text);
    // Only errors that set quitRequested become "syntax error". A call of an undefined function
    // such as f(1, 2, 3) is an error too, but leaves the flag unset, so its tree can still be
    // compared.
    if (result.quitRequested) return "syntax error";
    const auto list = statements(result);
    // Any other number of statements is returned as a count, so a text that splits in an
    // unexpected way fails with a readable difference instead of an index out of range.
    return list.size() == 1 ? list[0] : "statements: " + std::to_string(list.size());
}

}  // namespace

TEST(Parser, OperatorStructure) {
    struct Case {
        const char *text;
        const char *tree;
    };
    // The precedences differ from C. Assignment binds tighter than ==, so "a = b == c" compares
    // the result of the assignment. && and || share one level and group from the left, so "a && b
    // || c && d" ends with && as the outermost operator. Postfix i++ and prefix ++i give the same
    // tree, and a chain of assignments groups from the right.
    const Case cases[] = {
        {"x = 1 + 2 * 3;", "(expr (= x (+ 1 (* 2 3))))"},
        {"1 - 2 - 3;", "(expr (- (- 1 2) 3))"},
        {"a % b / c * d;", "(expr (* (/ (% a b) c) d))"},
        {"a < b < c;", "(expr (< (< a b) c))"},
        {"a = b == c;", "(expr (== (= a b) c))"},
        {"x = y = 3;", "(expr (= x (= y 3)))"},
        {"a += b -= 2;", "(expr (+= a (-= b 2)))"},
        {"a && b || c && d;", "(expr (&& (|| (&& a b) c) d))"},
        {"a || b == c;", "(expr (|| a (== b c)))"},
        {"-a * +b - !c;", "(expr (- (* (neg a) b) (! c)))"},
        {"j = i++ + --a[2];", "(expr (= j (+ (++ i) (-- a[2]))))"},
        {"x = a[i] + f(1, 2, 3) + g();", "(expr (= x (+ (+ a[i] (call f (arg 1 (arg 2 3)))) (call g (empty)))))"},
        {"x = int(sin(1)) + sqrt(random(1, 6)) + rnd + time;",
         "(expr (= x (+ (+ (+ (int (sin 1)) (sqrt (random 1 6))) (random)) (time))))"},
        {"x + 1 = 3;", "syntax error"},
        {"3 = x;", "syntax error"},
        {"x = .;", "syntax error"},
        {"x = 1 .5;", "syntax error"},
    };
    for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(Parser, Statements) {
    struct Case {
        const char *text;
        const char *tree;
    };
    // An else belongs to the nearest if, as the first row shows. Declarations leave no code
    // behind: an array yields (empty), and a function yields null because its body hangs on its
    // symbol. Quotes hold a single word, so a space or a point between them is a syntax error.
    const Case cases[] = {
        {"if (a) if (b) x; else y;", "(if a (ifelse b (expr x) (expr y)))"},
        {"if (a) { x; } else if (b) y;", "(ifelse a {(expr x)} (if b (expr y)))"},
        {"while (i < 3) i++;", "(while (< i 3) (expr (++ i)))"},
        {"for (i = 0; i < 3; i++) ;", "(for (= i 0) (< i 3) (++ i) (empty))"},
        {"{ a; ; b; }", "{(expr a) (empty) (expr b)}"},
        {"print 1.5;", "(print 1.5)"},
        {"print \"hello\";", "(print hello)"},
        {"print \"hello world\";", "syntax error"},
        {"sleep 10;", "(sleep 10)"},
        {"exit;", "(exit)"},
        {"return x;", "(return x)"},
        {"array a[2];", "(empty)"},
        {"function f(a, b) { return a + b; }", "null"},
        {"h = load(\"house\");", "(expr (= h (load house)))"},
        {"h = load(\"house\", 2);", "(expr (= h (load house 2)))"},
        {"h = load(\"house.obj\");", "syntax error"},
        {"s = new cShadow(1, 2);", "(expr (= s (new cShadow 1 2)))"},
        {"s = new cLight(0);", "(expr (= s (new cLight 0)))"},
        {"new cBlur;", "(expr (new cBlur))"},
        {"delete cObject(3);", "(expr (delete cObject 3))"},
        {"delete all;", "(expr (delete all))"},
        {"x = status cObject(0);", "(expr (= x (status cObject 0)))"},
        {"x = status cCamPX;", "(expr (= x (status cCamPX)))"},
    };
    for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(Parser, SceneStatementForms) {
    // Which of the forms A4 'k h n (a,b,c,d)', A3, A2, A1 'k h n a', A0 'k h n' each keyword takes.
    struct Keyword {
        const char *text;
        const char *forms;  // letters 4 3 2 1 0 of the accepted forms
    };
    // The accepted forms can have gaps: light takes three, one or no arguments but not two, and
    // particle takes four, three, one or none.
    const Keyword keywords[] = {
        {"object", "43210"}, {"deform", "43210"}, {"framer", "43210"}, {"light", "310"},  {"texgfx", "3210"},
        {"water", "3210"},   {"fluide", "43210"}, {"shadow", "43210"}, {"blur", "43210"}, {"bloom", "43210"},
        {"glow", "43210"},   {"csg", "43210"},   {"flare", "43210"},  {"particle", "4310"},
    };
    // The order matters: index 0 is the form with four arguments and index 4 the one with none, in
    // step with the trees below. The form with one argument has no parentheses and uses -1 to show
    // that a whole expression is allowed there.
    const char *forms[] = {" h name (1, 2, 3, 4);", " h name (1, 2, 3);", " h name (1, 2);", " h name -1;", " h name;"};
    // The source puts the instance h before the command name, while the tree puts the command
    // first.
    const char *trees[] = {" name h 1 2 3 4)", " name h 1 2 3)", " name h 1 2)", " name h (neg 1))", " name h)"};
    for (const Keyword &keyword : keywords) {
        for (int form = 0; form < 5; ++form) {
            const std::string text = keyword.text + std::string(forms[form]);
            // The index is turned into the letter of its form: 0 gives '4', 3 gives '1' and 4
            // gives '0'. For light, "310" lacks '2', so index 2, the form " h name (1, 2);", must
            // be a syntax error.
            const bool accepted = std::string(keyword.forms).find(char('4' - form)) != std::string::npos;
            const std::string label = keyword.text == std::string("framer") ? "framer" : keyword.text;
            EXPECT_EQ(parsed(text), accepted ? "(" + label + trees[form] : "syntax error") << text;
        }
    }
}

// The word after the instance (or after the statement word, where there is no instance) is
// a command name, never a statement: every keyword of the engine's tables can be written
// there, also those that are keywords of the language ('light l object b;').
TEST(Parser, EveryCommandOfTheTablesCanBeWritten) {
    // These statements have a form of their own, as in "new cLight(0)" or "load(\"house\")", so
    // the pattern built below does not fit them and their tables are skipped.
    const std::set<std::string> generic = {"load", "new", "delete", "status"};
    const std::set<std::string> withoutInstance = {"scene", "radio", "skybox"};
    int keywordsOfTheLanguage = 0;
    for (const CommandTable &table : commandTables()) {
        const std::string statement = table.statement;
        if (generic.count(statement)) continue;
        const std::string instance = withoutInstance.count(statement) ? "" : " h";
        for (const CommandInfo &command : table.commands) {
            const std::string head = statement + instance + " " + command.keyword;
            // The closing parenthesis is left off so that both checks can extend the same head.
            // For light and object the text starts "light h object" and the tree "(light object
            // h"; for scene, instance is empty and both read the same.
            const std::string tree = "(" + statement + " " + command.keyword + instance;
            EXPECT_EQ(parsed(head + ";"), tree + ")") << head;
            EXPECT_EQ(parsed(head + " (2);"), tree + " 2)") << head;
            int32_t lines = 0;
            // The command word is scanned on its own to see whether the lexer gives it a token
            // other than a plain name. The call to at(0) throws if a table entry yields no token
            // at all.
            if (std::string(scriptTokenName(lexScriptText(command.keyword, lines).at(0).code)) != "T_ID")
                keywordsOfTheLanguage++;
        }
    }
    // The lower bound makes sure the tables really contain such words; without it the test could
    // pass having tried plain names only.
    EXPECT_GE(keywordsOfTheLanguage, 4) << "light, water, deform and framer have an \"object\" command";
}

TEST(Parser, KeywordsAreWordsBetweenQuotesAndAfterTheInstance) {
    struct Case {
        const char *text;
        const char *tree;
    };
    // Only the command position and the quotes accept keywords, not the instance position: in
    // "object object position 1" the second object stands where an instance is expected, and the
    // statement fails.
    const Case cases[] = {
        {"light l object b;", "(light object l b)"},
        {"water w object (h, 1);", "(water object w h 1)"},
        {"deform d object (b, 20);", "(deform object d b 20)"},
        {"framer k object b;", "(framer object k b)"},
        {"texgfx t size;", "(texgfx size t)"},
        {"object h while (1, 2);", "(object while h 1 2)"},
        {"scene print;", "(scene print)"},
        {"g = load(\"water\");", "(expr (= g (load water)))"},
        {"g = load(\"object\", 2);", "(expr (= g (load object 2)))"},
        {"print \"light\";", "(print light)"},
        {"skybox (\"scene\");", "(skybox scene)"},
        // Where a statement starts, the keyword still starts it.
        {"object object position 1;", "syntax error"},
        {"light l object;", "(light object l)"},
    };
    for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(Parser, SceneStatementsWithoutHandle) {
    struct Case {
        const char *text;
        const char *tree;
    };
    // In "object h position (1) + 2" the parentheses belong to an expression, so the single
    // argument is 3 and not 1. Scene takes up to five arguments in parentheses, and radio rejects
    // an argument without them. Skybox takes three, one or none, or a quoted name, but not two.
    const Case cases[] = {
        {"object h position (1);", "(object position h 1)"},
        {"object h position (1) + 2;", "(object position h (+ 1 2))"},
        {"scene fogcolor (1, 2, 3, 4, 5);", "(scene fogcolor 1 2 3 4 5)"},
        {"scene fogcolor (1, 2);", "(scene fogcolor 1 2)"},
        {"scene fov (60);", "(scene fov 60)"},
        {"scene stop;", "(scene stop)"},
        {"scene fogcolor (1, 2, 3, 4, 5, 6);", "syntax error"},
        {"radio lmsize (1, 2);", "(radio lmsize 1 2)"},
        {"radio lmsize (1);", "(radio lmsize 1)"},
        {"radio start;", "(radio start)"},
        {"radio lmsize 1;", "syntax error"},
        {"skybox size (1, 2, 3);", "(skybox size 1 2 3)"},
        {"skybox size 4;", "(skybox size 4)"},
        {"skybox (\"sky\");", "(skybox sky)"},
        {"skybox name;", "(skybox name)"},
        {"skybox size (1, 2);", "syntax error"},
        {"light h name (1, 2);", "syntax error"},
    };
    for (const Case &c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(Parser, FunctionScopes) {
    const ParseResult result = parseScriptText(
        "b = 1;\n"
        "function f(a, b) { c = a + b; return c; }\n"
        "c = f(1, 2);\n");
    // This has to be an ASSERT, since the lines below follow pointers into the program.
    ASSERT_EQ(result.errorCount, 0) << messages(result);
    std::vector<std::string> symbols;
    for (const ScriptSymbol *s = result.program->firstSymbol; s; s = s->next)
        symbols.push_back(std::string(s->name.get()) + "@" + (s->scope ? s->scope->name.get() : "global"));
    // The list is in order of first appearance. Inside f, the parameter b hides the global b, and
    // assigning c creates a symbol of f, so the later c outside becomes a second, global symbol. A
    // null scope marks a global.
    EXPECT_EQ(symbols, (std::vector<std::string>{"b@global", "f@global", "a@f", "b@f", "c@f", "c@global"}));
    const ScriptSymbol *f = globalSymbol(*result.program, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, symbolFunction);
    ASSERT_EQ(f->parameters.size(), 2u);
    EXPECT_STREQ(f->parameters[1]->name.get(), "b");
    // The body is kept on the function's symbol; in the list of statements the definition shows
    // only as null.
    EXPECT_EQ(dump(f->body), "{(expr (= c (+ a b))) (return c)}");
}

TEST(Parser, ArraysAreAllocatedWhileParsing) {
    const ParseResult result = parseScriptText("array a[2.9]; array e[0];");
    ASSERT_EQ(result.errorCount, 0);
    const ScriptSymbol *a = globalSymbol(*result.program, "a");
    EXPECT_EQ(a->kind, symbolArray);
    // A fractional size is cut off, not rounded: 2.9 gives 2 elements.
    EXPECT_EQ(a->elementCount, 2);
    EXPECT_NE(a->elements, nullptr);
    EXPECT_EQ(a->elements[0], 0.0f);
    // The pointer, not the count, tells whether an array exists: e[0] has storage though it has no
    // elements, while a refused array keeps a null pointer.
    EXPECT_NE(globalSymbol(*result.program, "e")->elements, nullptr) << "an empty array is still an array";

    const ParseResult huge = parseScriptText("x = 1;\narray big[99999999999];");
    EXPECT_EQ(huge.errorCount, 1);
    EXPECT_EQ(messages(huge), "script.txt:2: array too large: 'big'");
    // An oversized array counts as an error but does not ask to quit, unlike a syntax error.
    EXPECT_FALSE(huge.quitRequested);
}

TEST(Parser, ArraysHaveAMemoryCapTogether) {
    // Each of these fits alone. A declared-again array counts once, so c is the one that
    // would pass the cap; refused, it leaves room for d and e, which fill it exactly.
    const int32_t quarter = maxArrayElements / 4;
    std::string text;
    // In quarters of the cap, a and b use 2, the second a adds nothing, and c asks for 3 and would
    // reach 5. Then d and e bring the total to 4. Were a counted twice, e would be refused as well
    // and the count of one error would not hold.
    for (const char *name : {"a", "b", "a", "c", "d", "e"})
        text += "array " + std::string(name) + "[" + std::to_string(name[0] == 'c' ? 3 * quarter : quarter) + "];\n";
    const ParseResult result = parseScriptText(text);
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_EQ(messages(result), "script.txt:4: arrays too large together: 'c'");
    EXPECT_EQ(globalSymbol(*result.program, "c")->elements, nullptr);
    EXPECT_EQ(globalSymbol(*result.program, "e")->elementCount, quarter);
}

TEST(Parser, SyntaxErrorsReportTheLine) {
    struct Case {
        const char *text;
        const char *messages;
    };
    // A second error is reported only after parsing has recovered at a ';', so "x = = = = 1;"
    // gives one message and the text with two bad statements gives two. The line break decides the
    // wording: "x = 1 2;" names the unexpected 2, but when the next statement starts on a new line
    // the message is the missing ';', with the line where the first statement ended.
    const Case cases[] = {
        {"x = 1;\ny = ;\n", "script.txt:2: syntax error: unexpected ';', expected an expression"},
        {"/* one\ntwo\nthree */ x = ;", "script.txt:3: syntax error: unexpected ';', expected an expression"},
        {"// one\r\n// two\r\nx = ;", "script.txt:3: syntax error: unexpected ';', expected an expression"},
        {"x = = = = 1;", "script.txt:1: syntax error: unexpected '=', expected an expression"},
        {"x = ;\ny = 1;\nz = ;",
         "script.txt:1: syntax error: unexpected ';', expected an expression | "
         "script.txt:3: syntax error: unexpected ';', expected an expression"},
        {"x = #;", "script.txt:1: syntax error: unexpected character '#'"},
        {"x = (1", "script.txt:1: syntax error: unexpected end of the script, expected ')', '&&' or '||'"},
        // A statement that ends without its ';' is reported where it ends.
        {"x = 1\ny = 2;", "script.txt:1: syntax error: missing ';' at the end of the line"},
        {"scene stop\n\nscene start;", "script.txt:1: syntax error: missing ';' at the end of the line"},
        {"x = 1;\ny = 2", "script.txt:2: syntax error: missing ';' at the end of the line"},
        // What could have come, when that is short.
        {"if x) y;", "script.txt:1: syntax error: unexpected 'x', expected '('"},
        {"array a[n];", "script.txt:1: syntax error: unexpected 'n', expected a number"},
        {"light l position (1, 2);", "script.txt:1: syntax error: unexpected ')', expected ',', '&&' or '||'"},
        {"h = load(house);", "script.txt:1: syntax error: unexpected 'house', expected '\"'"},
        {"print \"two words\";", "script.txt:1: syntax error: unexpected 'words', expected '\"'"},
        {"while (1) {\n  x = 2;\n\n", "script.txt:2: syntax error: missing '}' at the end of the script"},
        {"x = 1 2;", "script.txt:1: syntax error: unexpected '2', expected ';', '&&' or '||'"},
        {"x = sin 3;", "script.txt:1: syntax error: unexpected '3', expected '('"},
        {"if (a) { b; } else else c;", "script.txt:1: syntax error: unexpected 'else'"},
    };
    for (const Case &c : cases) {
        const ParseResult result = parseScriptText(c.text);
        // Several reports are joined with " | ", in the order they were made.
        EXPECT_EQ(messages(result), c.messages) << c.text;
        EXPECT_TRUE(result.quitRequested) << c.text;
    }
}

TEST(Parser, RecoversAtTheNextSemicolon) {
    const ParseResult result = parseScriptText("a = 1;\nb = * 2;\nc = 3;");
    EXPECT_EQ(result.errorCount, 1);
    // Status 0 means the parser reached the end of the input, even though an error was recorded;
    // callers must look at errorCount too. The bad statement stays in the list as (error), so its
    // neighbours keep their places.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(statements(result), (std::vector<std::string>{"(expr (= a 1))", "(error)", "(expr (= c 3))"}));
    // No ';' follows the error here, so there is nothing to resume at and the parse gives up with
    // status 1.
    EXPECT_EQ(parseScriptText("x = (1").status, 1) << "the input ended while recovering";
}

TEST(Parser, StackLimitIsMemoryExhausted) {
    // Each open parenthesis stays on the parser's stack until its partner arrives, so 10000 of
    // them pass the limit while 4000 still fit. The failure has its own status, 2, and also asks
    // to quit.
    const std::string deep = "x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";";
    const ParseResult result = parseScriptText(deep);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(messages(result), "script.txt:1: memory exhausted");
    EXPECT_TRUE(result.quitRequested);
    EXPECT_EQ(parseScriptText("x = " + std::string(4000, '(') + "1" + std::string(4000, ')') + ";").errorCount, 0)
        << "the stack grows beyond its first 200 states";
}

TEST(Parser, ArgumentCountIsChecked) {
    struct Case {
        const char *text;
        const char *messages;
        int errors;  // a call without arguments of a name that is no function yields 0: it runs
    };
    // Calls inside function bodies are checked too. The last row calls f before its definition and
    // is still accepted, so the counts can be compared only once the definitions are known. The
    // call g() is reported but adds nothing to errorCount.
    const Case cases[] = {
        {"f(1, 2);", "script.txt:1: call of undefined function 'f'", 1},
        {"function f(a, b) { }\nx = f(1);", "script.txt:2: wrong number of arguments in call to 'f' (1 instead of 2)", 1},
        {"function f(a) { g(1); }", "script.txt:1: call of undefined function 'g'", 1},
        {"function f(a, b) { }\nx = f(1, 2) + f(3, 4) + g();", "script.txt:2: call of undefined function 'g'", 0},
        {"x = f(1, 2);\nfunction f(a, b) { }", "", 0},
    };
    for (const Case &c : cases) {
        const ParseResult result = parseScriptText(c.text);
        EXPECT_EQ(messages(result), c.messages) << c.text;
        EXPECT_EQ(result.errorCount, c.errors) << c.text;
        EXPECT_FALSE(result.quitRequested) << "a wrong count is no syntax error";
    }
}

TEST(Parser, CommandNamesMustFitTheCommandRing) {
    const std::string fits(22, 'n'), tooLong(23, 'n');
    EXPECT_EQ(parseScriptText("scene " + fits + ";\nx = load(\"" + fits + "\");").errorCount, 0);
    // The third statement uses the same long word as a variable and draws no message: the limit
    // applies to the command name, not to variables. A name of 22 characters passes both as a
    // command and in load.
    const ParseResult result = parseScriptText("scene a;\nscene " + tooLong + ";\n" + tooLong + " = 1;");
    EXPECT_EQ(messages(result), "script.txt:2: name longer than 22 characters: '" + tooLong + "'");
    EXPECT_FALSE(result.quitRequested);
}

TEST(Parser, ReparsesFromAFreshState) {
    // A parse that stopped inside a block comment and a function must not leak into the next.
    parseScriptText("function f(a) { /* open");
    const ParseResult result = parseScriptText("\nx = y;");
    ASSERT_EQ(result.errorCount, 0);
    // A leftover scope would make y a symbol of f, and a leftover comment would swallow the text,
    // so y would not be found at all.
    EXPECT_EQ(globalSymbol(*result.program, "y")->scope, nullptr);
    EXPECT_EQ(messages(parseScriptText("\n\nx = ;")), "script.txt:3: syntax error: unexpected ';', expected an expression");
}
