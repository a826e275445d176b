// The interpreter through whole scripts: truth rules, float and integer semantics, arrays,
// built-ins, print, functions, deep scripts, and scene statements as posted commands.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "script_helpers.h"

using namespace tessary;
using namespace tessary::testing;

// Truth has two rules here. A bare condition takes any value but 0 as true, NaN included, so "if
// (v)" holds for 0.5. The logical operators truncate their operands first: 0.5 && 1 is 0 && 1,
// hence 0, and !0.5 is !0, hence 1.
TEST(Interpreter, Semantics) {
    struct Case {
        const char *script;  // sets x
        // The value x must have once the script has ended. A variable that is never assigned reads
        // as 0, so a script may leave x alone or add to it straight away.
        float x;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // i++ yields the new value: from i = 5, x becomes 6 and 6 * 10 + 6 is 66. % truncates both
    // operands, so 7.9 % -2.5 is 7 % -2, which is 1, and a divisor that truncates to 0 gives 0.
    // int() clamps to the 32-bit range, whose upper end rounds to 2147483648 as a float. An index
    // on a plain variable is not evaluated: v[i++] is 3 and i stays 0, which makes 30.
    const Case cases[] = {
        {"v = 0.5; if (v) x = 1;", 1},
        {"v = 0.5; x = (v && 1);", 0},
        {"x = (0.5 || 1.5);", 1},
        {"x = 1 && 0;", 1},  // assignment binds tighter: (x = 1) && 0
        {"x = !0.5;", 1},
        {"i = 5; x = i++; x = x * 10 + i;", 66},
        {"i = 5; x = --i;", 4},
        {"x = int(-2.7);", -2},
        {"x = -7 % 3;", -1},
        {"x = 7.9 % -2.5;", 1},
        {"x = 7 % 0.5;", 0},
        {"x = 9; x %= 0;", 0},
        {"x = -2147483648 % -1;", 0},
        {"x = 1 / 0;", INFINITY},
        {"x = 0 / 0;", nan},
        {"v = 0 / 0; if (v) x = 1;", 1},
        {"v = 0 / 0; x = (v == v) * 1 + (v != v) * 2 + (v < 1) * 4 + (v >= 1) * 8;", 2},
        {"x = int(10000000000);", 2147483648.0f},
        {"x = int(1 / 0);", 2147483648.0f},
        {"x = int(-10000000000);", -2147483648.0f},
        {"x = int(0 / 0);", 0},
        {"x = sin(90);", static_cast<float>(std::sin(90.0))},
        {"x = atan(1) * 4;", static_cast<float>(std::atan(1.0)) * 4},
        {"x = sqrt(2);", static_cast<float>(std::sqrt(2.0))},
        {"x = 0.1 + 0.2;", 0.1f + 0.2f},
        {"x = 16777216 + 1;", 16777216},
        {"x = 2; x *= 3; x -= 1; x /= 2; x += 0.5;", 3},
        {"v = 3; i = 0; x = v[i++] * 10 + i;", 30},
        {"a = 1; b = 2; x = (a < b) + (a > b) * 2 + (a <= 1) * 4 + (b >= 3) * 8 + (a == 1) * 16;", 21},
        {"n = 0; for (i = 5; i < 3; n++) n = n + 10; x = i * 10 + n;", 50},
        {"for (i = 0; i < 4; i++) x = x + i;", 6},
        {"i = 0; while (i < 10) i = i + 3; x = i;", 12},
        {"if (0) x = 1; else if (0.0) x = 2; else x = 3;", 3},
        {"x = 1; return 5; x = 2;", 1},
        {"x = 1; return x + 1; x = 2;", 1},
        {"sleep 2; x = (time >= 2);", 1},  // the wall clock counts from the start
    };
    for (const Case &c : cases) {
        // Each case gets a session of its own, so no variable carries over to the next.
        const auto session = run(c.script);
        // NaN differs from itself, so it needs its own check. The other values are compared
        // exactly, which is why the table computes them with float rounding, as in 0.1f + 0.2f.
        if (std::isnan(c.x)) EXPECT_TRUE(std::isnan(value(*session, "x"))) << c.script;
        else EXPECT_EQ(value(*session, "x"), c.x) << c.script;
    }
}

// Puts each comparison, and plain values, in the place of a loop's or an if's condition, where the
// outcome decides a jump instead of being stored in a variable.
TEST(Interpreter, EveryConditionInLoopsAndIfs) {
    struct Case {
        const char *script;  // sets x
        float x;
    };
    // The loop's bound is read again before each pass: with n = 3 the first pass sets n to 2, so i
    // stops at 2 and x is 2 * 10 + 2 = 22. A body that also changes i takes it through 2 and 4 to
    // 6. A bare NaN keeps a while going, but as an operand of && or || it truncates to 0, so "v &&
    // 1" fails.
    const Case cases[] = {
        {"i = 0; while (i != 5) i++; x = i;", 5},
        {"i = 0; while (i <= 4) i++; x = i;", 5},
        {"i = 0; while (i < 5) i++; x = i;", 5},
        {"i = 9; while (i > 5) i--; x = i;", 5},
        {"i = 9; while (i >= 6) i--; x = i;", 5},
        {"i = 0; while (i == 0) i = 5; x = i;", 5},
        {"i = 3; while (i) i--; x = 5 + i;", 5},
        {"i = 3; while (i - 3) i--; x = 5 + i;", 8},
        {"v = 0 / 0; n = 0; while (v != v) { n++; v = 1; } x = n;", 1},
        {"v = 0 / 0; while (v) { x = 5; v = 0; }", 5},
        {"if (1 == 1) x = 1; if (1 != 1) x = 9; if (2 > 1) x = x + 1; if (1 < 2) x = x + 1;", 3},
        {"if (1 >= 1) x = 1; if (1 <= 0) x = 9; else x = x + 1; if (1 > 1) x = 9; if (1 < 1) x = 9;", 2},
        {"v = 0 / 0; if (v == v) x = 1; else x = 2; if (v >= v || v <= v) x = 9;", 2},
        // Counting loops, whose step and test run as one instruction.
        {"for (i = 0; i < 5; i++) ; x = i;", 5},
        {"for (i = 7; i < 3; i++) x = 9; x = x + i;", 7},
        {"n = 3; for (i = 0; i < n; i++) n = 2; x = i * 10 + n;", 22},
        {"for (i = 0; i < 5; i++) i = i + 1; x = i;", 6},
        {"v = 0 / 0; n = 0; for (i = 0; i < v; i++) n++; x = n;", 0},
        {"array a[1]; for (a[0] = 0; a[0] < 3; a[0]++) x = x + 1;", 3},
        // An if's "&&" and "||" test their operands' truncations.
        {"if (0.5 || 0) x = 9; else x = 2;", 2},
        {"if (0.5 && 1) x = 9; else x = 2; if (-1.5 && 2) x = x + 1;", 3},
        {"v = 0 / 0; if (v || 1) x = 3; if (v && 1) x = 9; if (10000000000 && -10000000000) x = x + 1;", 4},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*run(c.script), "x"), c.x) << c.script;
}

// An operand's value is fixed when its turn comes, so a change made by a later operand must not
// reach back to it, even when both name the same variable.
TEST(Interpreter, OperandsAreTakenInEvaluationOrder) {
    struct Case {
        const char *script;  // sets x
        float x;
    };
    // For v - v-- - v with v = 5 the operands are 5, 4 and 4, which gives -3. In a[i--] = i the
    // right side comes first: it takes 2, then the index drops to 1, so a[1] becomes 2. For
    // twice(v = 10) the 3 on the left is already held, and 3 + 20 is 23.
    const Case cases[] = {
        {"v = 5; x = v + (v = 1);", 6},
        {"v = 5; x = v + v++;", 11},
        {"v = 5; x = v - v-- - v;", -3},
        {"x = 5; x += x++;", 11},
        {"v = 1; if (v < (v = 5)) x = 1;", 1},
        {"v = 2; x = (v && (v = 0)) * 10 + v;", 0},
        {"array a[3]; i = 2; a[i--] = i; x = a[1];", 2},
        {"function sub(a, b) { return a - b; } i = 5; x = sub(i, i++);", -1},
        {"function twice(a) { return a * 2; } v = 3; x = v + twice(v = 10);", 23},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*run(c.script), "x"), c.x) << c.script;
}

TEST(Interpreter, ARecursiveCallKeepsTheValuesItsCallerHolds) {
    // After a nested definition a body names globals, itself included: n is global here.
    struct Case {
        const char *script;
        float r;
    };
    // In the first script the calls hold 20 and 10 while the next one runs, and the innermost
    // returns 0: 20 + 10 + 0 is 30. In the third, f(7) calls f(1), which calls f(2). They return
    // 22, then 12, so s becomes 22 and then 34, while the outer call still finds k = 7 and returns
    // 72: 72 * 1000 + 34.
    const Case cases[] = {
        {"function f() { function z() { } n = n - 1; if (n > 0) return n * 10 + f(); return 0; } n = 3; r = f();", 30},
        {"function f() { function z() { } n = n - 1; if (n > 0) return n + f(); return 0; } n = 3; r = f();", 3},
        // Each call starts i at 0; the second pass of the loop reads k and i, locals that the
        // calls within changed.
        {"function f(k) { while (i < 2) { i = i + 1; if (i == 2) return k * 10 + i;\n"
         "function z() { } d = d + 1; if (d < 3) s = f(d) + s; } } r = f(7) * 1000 + s;", 72034},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*run(c.script), "r"), c.r) << c.script;
}

TEST(Interpreter, ArraysReadAndWriteInsideOnly) {
    // Writes outside the three elements are dropped and reads there give 0, so b adds up three
    // zeros. An array's name without an index reads as 0 too, which is why d is 0 although c is 4.
    const auto session = run(
        "array a[3];\n"
        "i = 0; a[i++] += 1;\n"        // the index is evaluated twice: reads a[1], writes a[2]
        "a[3] = 7; a[5] = 7; a[-1] = 7; a[10000000000] = 7; a[0 / 0] = 8;\n"
        "b = a[3] + a[5] + a[-1];\n"
        "c = (a = 4);\n"               // an array written without an index keeps its elements
        "d = a;\n");
    const ScriptSymbol *a = globalSymbol(*session->program, "a");
    EXPECT_EQ(a->elements[0], 8) << "a NaN index is 0";
    EXPECT_EQ(a->elements[1], 0);
    // a[2] received the value of a[1], which is 0, plus 1.
    EXPECT_EQ(a->elements[2], 1);
    // Two steps for a single i++ show that a compound assignment evaluates its index once for the
    // read and once for the write.
    EXPECT_EQ(value(*session, "i"), 2);
    EXPECT_EQ(value(*session, "b"), 0);
    EXPECT_EQ(value(*session, "c"), 4) << "the assignment's value is still the value assigned";
    EXPECT_EQ(value(*session, "d"), 0);
}

// Elements appear on either side of each operation, with constants, variables and other elements,
// and with an index that changes within the expression.
TEST(Interpreter, ArrayElementsInArithmetic) {
    struct Case {
        const char *script;  // sets x, after "array a[3]; a[1] = 6; i = 1;"
        float x;
    };
    // The index is taken together with its element: a[i] + i++ is 6 + 2, and in a[i] - (i = 0) +
    // a[i] the last element is already a[0], so x is 6 - 0 + 0. The loop that adds k to each
    // element leaves 0, 7 and 2, which read as 72. In the last case t inside f is a local, so x is
    // 7 + 5 with the outer t unchanged.
    const Case cases[] = {
        {"x = a[i] + 2;", 8},
        {"x = a[i] - 2;", 4},
        {"x = a[i] * 2;", 12},
        {"x = a[i] / 4;", 1.5f},
        {"x = a[i] % 4;", 2},
        {"x = a[5] + 2;", 2},
        {"x = a[i] - 1 - 1;", 4},
        {"x = a[i] + a[i] * 2;", 18},
        {"x = a[i] + i++;", 8},
        {"x = a[i] - (i = 0) + a[i];", 6},
        {"x = 2 + a[i];", 8},
        {"x = 2 * a[i];", 12},
        {"x = 2 - a[i];", -4},
        {"x = 12 / a[i];", 2},
        {"x = a[i] + a[i - 1];", 6},
        {"x = 1 + a[i] + a[i];", 13},
        {"x = (y = a[i] + 2) * y;", 64},
        {"x = 1; x = x * a[i];", 6},
        {"for (k = 0; k < 3; k++) a[k] = a[k] + k; x = a[0] * 100 + a[1] * 10 + a[2];", 72},
        {"a[2] = 1; for (k = 0; k < 3; k++) x = x * 10 + a[2 - k];", 160},
        {"a[i] = a[i] * 2; x = a[i];", 12},
        {"a[i] = 1 + a[i]; x = a[i];", 7},
        {"x = (a[i] = a[i] / 4) + a[i];", 3},
        {"a[5] = a[5] + 2; x = a[5] + a[0] + a[2];", 0},
        {"a[i] = a[i - 1] + 3; x = a[i] * 10 + a[0];", 30},
        {"array b[3]; b[i] = a[i] - 1; x = b[i] * 10 + a[i];", 56},
        {"function f(n) { array b[2]; b[1] = 6; t = 1; t = t + b[n]; return t; } t = 5; x = f(i) + t;", 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value(*run(std::string("array a[3]; a[1] = 6; i = 1; ") + c.script), "x"), c.x) << c.script;

    // The element, the product and the assignment each keep their value, whichever side
    // the element is on.
    for (const char *assign : {"x = a[i] * 2;", "x = 2 * a[i];", "a[i] = a[i] * 2;"}) {
        const auto session = run(std::string("array a[3]; a[1] = 6; i = 1; ") + assign);
        // The root's second child is the last statement and the first child of that is its
        // expression, here the assignment under test.
        const ScriptNode *assignment = session->program->root->child2->child1;
        const ScriptNode *multiply = assignment->child2;
        ASSERT_EQ(multiply->kind, nodeMultiply);
        EXPECT_EQ(assignment->value, 12) << assign;
        EXPECT_EQ(multiply->value, 12) << assign;
        // Adding the two operands makes the check independent of their order: 6 + 2 on either
        // side. In the third statement a[1] is 12 by now, so the element's node must have kept the
        // 6 it read.
        EXPECT_EQ(multiply->child1->value + multiply->child2->value, 8) << assign;
    }
}

// Sums of a variable and a product, stored back into the same variable or into another. The result
// must not depend on which side the product is on or on x changing midway.
TEST(Interpreter, AccumulationsIntoAVariable) {
    struct Case {
        const char *script;  // sets x, after "x = 1;"
        float x;
    };
    // In x + (x = 2) * 3 the first x is still 1, so the result is 1 + 6 = 7. In the y case x
    // becomes 7 and y 14, and 7 * 100 + 14 is 714. Inside f the local t ends at 7 while the outer
    // one stays 5, giving 75.
    const Case cases[] = {
        {"a = 2; b = 3; x = x + a * b;", 7},
        {"x = x - 2 * 3;", -5},
        {"x = x + x * 2;", 3},
        {"y = 5; x = y + 2 * 3;", 11},
        {"x = 2 * 3 + x;", 7},
        {"y = (x = x + 2 * 3) * 2; x = x * 100 + y;", 714},
        {"x = x + (x = 2) * 3;", 7},
        {"for (i = 0; i < 4; i++) x = x + i * 0.5;", 4},
        {"function f(n) { t = 1; t = t + n * 2; return t; } t = 5; x = f(3) * 10 + t;", 75},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*run(std::string("x = 1; ") + c.script), "x"), c.x) << c.script;

    // The sum, the product and the assignment each keep their value.
    const auto session = run("x = 1; x = x + 2 * 3;");
    const ScriptNode *assign = session->program->root->child2->child1;
    ASSERT_EQ(assign->kind, nodeAssign);
    EXPECT_EQ(assign->value, 7);
    // The sum is the assignment's right side and the product is the sum's right operand, so 7, 7
    // and 6 are checked from the top of the tree down.
    EXPECT_EQ(assign->child2->value, 7);
    EXPECT_EQ(assign->child2->child2->value, 6);
}

TEST(Interpreter, NodesKeepTheirLatestValue) {
    const auto session = run("i = 5; j = i++ * 2 + 1;");
    const ScriptNode *assign = session->program->root->child2->child1;
    ASSERT_EQ(assign->kind, nodeAssign);
    // Follows the left operands down the tree: 6 from i++, times 2 is 12, plus 1 is 13.
    const ScriptNode *add = assign->child2, *multiply = add->child1, *increment = multiply->child1;
    EXPECT_EQ(assign->value, 13);
    EXPECT_EQ(add->value, 13);
    EXPECT_EQ(multiply->value, 12);
    EXPECT_EQ(increment->value, 6);
}

TEST(Interpreter, LoopAndIfConditionsKeepTheirLatestValue) {
    const auto session = run("for (i = 0; i < 3; i++) ; if (i > 2 || i < 0) ;");
    // Statements form a chain that leans to the left: the last one is the root's second child, and
    // the one before it is the second child of the root's first.
    const ScriptNode *loop = session->program->root->child1->child2;
    const ScriptNode *branch = session->program->root->child2;
    ASSERT_EQ(loop->kind, nodeFor);
    ASSERT_EQ(branch->kind, nodeIf);
    EXPECT_EQ(loop->child2->value, 0) << "the last test failed";
    // The step ran once more before the test that ended the loop: it left 3, and 3 < 3 then gave
    // 0.
    EXPECT_EQ(loop->child3->value, 3) << "the last step";
    EXPECT_EQ(branch->child1->value, 1);
    EXPECT_EQ(branch->child1->child1->value, 1);
    EXPECT_EQ(branch->child1->child2->value, 0);
}

TEST(Interpreter, RandomRanges) {
    // lo and hi start beyond the range on the wrong side, so the first draw replaces both. The
    // flags start at 1 and a single bad draw clears them for good. rnd is expected in steps of
    // 1/32767, so u * 32767 must come out whole; int(s + 0.5) allows for a product that rounding
    // left just below a whole number.
    const auto session = run(
        "array seen[8]; lo = 99; hi = -99; whole = 1; unit = 1; steps = 1;\n"
        "for (k = 0; k < 2000; k++) {\n"
        "  r = random(1, 6); seen[r] = 1;\n"
        "  if (r < lo) lo = r; if (r > hi) hi = r; if (r != int(r)) whole = 0;\n"
        "  u = rnd; if (u < 0 || u > 1) unit = 0;\n"
        "  s = u * 32767; if (s != int(s + 0.5) && s != int(s)) steps = 0;\n"
        "}\n"
        "empty = random(5, 4);\n");
    EXPECT_EQ(value(*session, "lo"), 1);
    EXPECT_EQ(value(*session, "hi"), 6);
    EXPECT_EQ(value(*session, "whole"), 1);
    EXPECT_EQ(value(*session, "unit"), 1);
    EXPECT_EQ(value(*session, "steps"), 1);
    EXPECT_EQ(value(*session, "empty"), 5) << "an empty range yields its low end";
    const ScriptSymbol *seen = globalSymbol(*session->program, "seen");
    // With 2000 draws over six numbers, one that never appears means a wrong range, not bad luck.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(seen->elements[i], 1) << i;
}

TEST(Interpreter, PrintShowsNumbersAndNames) {
    ::testing::internal::CaptureStderr();
    // Numbers are shown with six decimals, and a string is shown as it stands, without its quotes.
    run("print 1.5; print -0.25 * 4; print \"hello\"; print 1 / 0;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: script print: 1.500000\n"
              "tessary: script print: -1.000000\n"
              "tessary: script print: hello\n"
              "tessary: script print: inf\n");
}

// Names used in a function are its own: they start at 0 in each call and leave a global of the
// same name unchanged. Parameters are copies of the arguments, which are evaluated from left to
// right.
TEST(Interpreter, Functions) {
    struct Case {
        const char *script;  // sets x
        float x;
    };
    // sub(i++, i++) is 1 - 2. half(4) + t is 2 + 7, since the t set inside is local. With two
    // parameters named a the later argument wins. After the second definition of f each call
    // passes a alone and b starts at 0 again, in spite of the b = 9 before: the calls return 10
    // and 20, so x is 1020. A function that is missing, returns nothing or has become an array
    // gives 0.
    const Case cases[] = {
        {"function add(a, b) { return a + b; } x = add(2, 3) * add(0.5, 0.5);", 5},
        {"function sub(a, b) { return a - b; } i = 0; x = sub(i++, i++);", -1},
        {"function half(v) { t = v / 2; return t; } t = 7; x = half(4) + t;", 9},
        {"function none(v) { v = v + 1; } x = none(1) + 5;", 5},
        {"x = missing() + 2;", 2},
        {"x = 5; x = missing();", 0},
        {"function two() { return 2; } x = (y = two()) + y;", 4},
        {"function ratio(a, b) { return a / b; } x = ratio(7, 2) * 10 + ratio(1, 4);", 35.25},
        {"function f(a, a) { return a; } x = f(1, 2);", 2},
        // A later definition adds a parameter that the earlier calls do not pass: it starts at 0.
        {"function f(a) { } for (i = 1; i < 3; i++) x = x * 100 + f(i);\n"
         "function f(b) { c = a * 10 + b; b = 9; return c; }", 1020},
        {"function count() { k = k + 1; return k; } x = count() * 10 + count();", 11},
        {"function root(n) { i = 0; while (1) { if (i * i >= n) return i; i++; } } x = root(10);", 4},
        {"g = 5; function seesGlobal() { return g; } x = seesGlobal();", 0},
        {"function p(a) { a = 9; return a; } a = 1; y = p(a); x = a * 10 + y;", 19},
        {"function f() { return 7; } array f[2]; x = f();", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(value(*run(c.script), "x"), c.x) << c.script;
}

TEST(Interpreter, RecursionIsBoundedByTheCallDepth) {
    // After a nested definition the rest of a body resolves names globally again, so a body
    // can call its own function.
    const auto counted = run(
        "function down() { function mark() { } depth = depth + 1; if (depth < 50) down(); return depth; }\n"
        "x = down();");
    EXPECT_EQ(value(*counted, "depth"), 50);
    // All the returns hand back the global depth, which is 50 by the time the innermost call ends.
    EXPECT_EQ(value(*counted, "x"), 50);

    ::testing::internal::CaptureStderr();
    const auto runaway = run("function loop() { function mark() { } loop(); } loop(); after = 1;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tessary: script.txt:1: function calls nested deeper than 10000: 'loop'\n");
    // Nothing after the failing call is executed, so the variable is never assigned and reads as
    // 0.
    EXPECT_EQ(value(*runaway, "after"), 0) << "the script stops";
}

// Length, unlike nesting, has no bound here: the statements and the left-leaning sum make a very
// long program that must neither meet the nesting limit nor use up the stack.
TEST(Interpreter, HundredThousandStatementsAndLongChainsRun) {
    std::string statements;
    for (int i = 0; i < 100000; ++i) statements += "x = x + 1;\n";
    std::string sum = "y = 0";
    for (int i = 0; i < 100000; ++i) sum += " + 1";
    const auto session = prepare(statements + sum + ";\n");
    // On a thread with the script thread's stack, as the engine runs it.
    struct Run {
        // The job lies on the test's own stack and the thread is handed its address, so the test
        // must not return before the thread is finished with it.
        ScriptSession *session;
        std::atomic<bool> done{false};
    } job{session.get()};
    platform::Thread *thread = platform::startThread(
        [](void *argument) {
            auto *job = static_cast<Run *>(argument);
            runScript(*job->session);
            // The thread's last use of the job; once the flag is seen the test may go on and let
            // the job go.
            job->done.store(true);
            return 1;
        },
        &job, scriptStackSize);
    ASSERT_NE(thread, nullptr);
    // The thread uses job and session: should it never end, the test cannot return.
    if (!waitUntil([&] { return job.done.load(); }, "the deep script to end")) std::abort();
    platform::forgetThread(thread);
    // 100000 is well below 16777216, from where adding 1 to a float can be lost, so the count must
    // be exact.
    EXPECT_EQ(value(*session, "x"), 100000);
    EXPECT_EQ(value(*session, "y"), 100000);
}

TEST(Interpreter, SceneStatementsPostCommands) {
    std::vector<ReceivedCommand> received;
    // The last argument is the answer given to each command. The statements that ask for a result
    // assign it to a variable, where the end of the test looks for it.
    const auto session = runWithCommands(
        "object 0 position (1, 2, 3);\n"
        "scene fogcolor (0.5, 0.25, 1);\n"
        "light 2 color (1, 2, 3);\n"
        "radio lmsize (64);\n"
        "skybox (\"sky\");\n"
        "scene stop;\n"
        "h = load(\"house\");\n"
        "g = load(\"house\", 2);\n"
        "s = new cShadow(1, 2);\n"
        "d = delete cObject;\n"
        "q = status cObject(3);\n"
        "v = 7; object v position (v, v = 2, v);\n",
        received, -1);
    // No session is returned when the script does not start, and the checks at the end read from
    // it.
    ASSERT_NE(session, nullptr);
    struct Expected {
        int kind;
        const char *name;
        std::array<float, 5> args;
    };
    // An object's or a light's number comes first in args, with the values after it. A string
    // becomes the command's name. load without a second argument sends -1, and so does delete
    // without an index. In the last statement v is taken as 7 for the object number and the first
    // coordinate, before v = 2 changes it for the other two.
    const Expected expected[] = {
        {1, "position", {0, 1, 2, 3, 0}},  {0, "fogcolor", {0.5, 0.25, 1, 0, 0}}, {6, "color", {2, 1, 2, 3, 0}},
        {10, "lmsize", {64, 0, 0, 0, 0}},  {7, "sky", {0, 0, 0, 0, 0}},            {0, "stop", {0, 0, 0, 0, 0}},
        {50, "house", {-1, 0, 0, 0, 0}},   {50, "house", {2, 0, 0, 0, 0}},         {52, "cShadow", {1, 2, 0, 0, 0}},
        {51, "cObject", {-1, 0, 0, 0, 0}}, {53, "cObject", {3, 0, 0, 0, 0}},    {1, "position", {7, 7, 2, 2, 0}},
    };
    // Fatal, because the loop below uses the same index for both lists.
    ASSERT_EQ(received.size(), std::size(expected));
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].kind, expected[i].kind) << i;
        EXPECT_EQ(received[i].name, expected[i].name) << i;
        EXPECT_EQ(received[i].args, expected[i].args) << i;
    }
    for (const char *name : {"h", "g", "s", "d", "q"}) EXPECT_EQ(value(*session, name), -1) << name;
}

// "x = ;" does not parse. The helper must then record an ordinary failure and return null, so that
// the remaining tests still run; the expectation around the block turns that failure into a pass.
TEST(Interpreter, AScriptThatDoesNotStartFailsTheTestInsteadOfEndingTheTestProgram) {
    EXPECT_NONFATAL_FAILURE(
        {
            std::vector<ReceivedCommand> received;
            EXPECT_EQ(runWithCommands("x = ;", received), nullptr);
        },
        "the script did not start");
}

TEST(Interpreter, EveryCommandKind) {
    struct Case {
        const char *statement;
        int kind;
    };
    // All the commands are named a, so the kind alone tells them apart. scene, skybox and radio
    // take no number in front of the command; the other keywords do.
    const Case cases[] = {
        {"scene a;", 0},      {"object 1 a;", 1},     {"texgfx 1 a 2;", 2}, {"water 1 a;", 3},
        {"particle 1 a 2;", 4}, {"flare 1 a 2;", 5},  {"light 1 a 2;", 6},  {"skybox a 2;", 7},
        {"framer 1 a;", 8},   {"deform 1 a 2;", 9},   {"radio a;", 10},     {"bloom 1 a;", 11},
        {"blur 1 a;", 12},    {"shadow 1 a;", 13},    {"csg 1 a;", 14},     {"fluide 1 a;", 15},
        {"glow 1 a;", 16},
    };
    std::string script;
    for (const Case &c : cases) script += std::string(c.statement) + "\n";
    std::vector<ReceivedCommand> received;
    runWithCommands(script, received);
    ASSERT_EQ(received.size(), std::size(cases));
    // The commands arrive in the order of their statements, so entry i belongs to case i.
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].kind, cases[i].kind) << cases[i].statement;
}
