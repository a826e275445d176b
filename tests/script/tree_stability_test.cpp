// Scripts that parsed before the grammar learned keywords as command names, quoted keywords
// and argument-less forms: each must still parse, to the same tree. The trees were dumped
// by the grammar as it was; a change to any of them changes what a working script does.
#include <gtest/gtest.h>

#include <string>

#include "script/parser.h"
#include "script_helpers.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

// Every statement of the script, dumped, one a line.
std::string tree(const std::string &text) {
    // The result has to stay in a named variable: statements() walks nodes that belong to
    // result.program, and the dumps read symbol names through those nodes. Once dumped, the lines
    // are independent strings and may outlive the parse.
    const ParseResult result = parseScriptText(text);
    // A parse error fails the row by itself, even if the tree left after recovery happens to
    // match. The check does not end the function, because gtest's fatal assertions need a void
    // return type, so the tree is still dumped and the caller's comparison adds its own failure
    // beside the parser's messages.
    EXPECT_EQ(result.errorCount, 0) << text << "\n" << messages(result);
    std::string lines;
    // statements() follows the sequence chain from the last statement back to the first and
    // inserts each dump at the front, so the lines come out in script order. The line break
    // follows the last statement too, which is why each expected tree ends in one. A function
    // definition gives the line "null": its body is not part of the comparison, only the calls to
    // it are.
    for (const std::string &statement : statements(result)) lines += statement + "\n";
    return lines;
}

}  // namespace

// Works on syntax alone: the scripts are parsed and dumped, not compiled or run, so a row may use
// h or a[i] without assigning it first. The expected trees are a record of earlier behaviour, so a
// mismatch after a grammar change means that working scripts are now read differently.
TEST(TreeStability, ScriptsThatParsedKeepTheirTrees) {
    struct Row {
        // Usually several statements that share a keyword, so that forms with different argument
        // counts stand side by side, such as spin with four values and with three.
        const char *script;
        // One dump per top-level statement. A command's name comes before its target, since dump()
        // writes the node's symbol ahead of its children: "object h active 1" becomes "(object
        // active h 1)".
        const char *tree;
    };
    // Some trees pin down details that are easy to upset. In "active (1) + 2" the parentheses
    // belong to the expression, giving (+ 1 2), not an argument list. In "y = !x && x || x != 2"
    // the assignment binds tighter than && and ||, so y takes only !x. Both i++ and --a[2] dump
    // with the operator in front, so the text does not tell prefix from postfix. An empty block is
    // "(empty)" while "{;}" is "{(empty)}". Names that merely begin with a keyword, like format or
    // for2, stay variables.
    const Row rows[] = {
        {"object h position (1, 2, 3); object h rotation (0, 90, 0, 1); object h diffuse (1, 1); object h active 1; object h update;",
         "(object position h 1 2 3)\n(object rotation h 0 90 0 1)\n(object diffuse h 1 1)\n(object active h 1)\n(object update h)\n"},
        {"object h setobject 1; object 0 objects (1, 2); object h - 1 position -2; object a[i] active (1) + 2;",
         "(object setobject h 1)\n(object objects 0 1 2)\n(object position (- h 1) (neg 2))\n(object active a[i] (+ 1 2))\n"},
        {"deform d spin (0, 1, 0, 5); deform d spin (0, 1, 0); deform d objects (h, 20); deform d speed 20;",
         "(deform spin d 0 1 0 5)\n(deform spin d 0 1 0)\n(deform objects d h 20)\n(deform speed d 20)\n"},
        {"framer k position (0, 1, 2, 3); framer k total (4, 50); framer k frames (1, 2, 3); framer k loop 1; framer k start;",
         "(framer position k 0 1 2 3)\n(framer total k 4 50)\n(framer frames k 1 2 3)\n(framer loop k 1)\n(framer start k)\n"},
        {"light l position (0, 100, 50); light l active 1; light l objects 3;",
         "(light position l 0 100 50)\n(light active l 1)\n(light objects l 3)\n"},
        {"texgfx t defobj (1, 2, 3); texgfx t shift (0.01, 0); texgfx t active 1;",
         "(texgfx defobj t 1 2 3)\n(texgfx shift t 0.01 0)\n(texgfx active t 1)\n"},
        {"water w wave (0, 16, 0.02); water w speed (20, 150); water w active 1; water w sortfaces;",
         "(water wave w 0 16 0.02)\n(water speed w 20 150)\n(water active w 1)\n(water sortfaces w)\n"},
        {"fluide f addimpulse (8, 10, 12, 25); fluide f addperturb (1, 2, 3); fluide f defobj (1, 2); fluide f speed 10; fluide f update;",
         "(fluide addimpulse f 8 10 12 25)\n(fluide addperturb f 1 2 3)\n(fluide defobj f 1 2)\n(fluide speed f 10)\n(fluide update f)\n"},
        {"shadow s color (0.05, 0.05, 0.2, 0.55); shadow s setlen (4, 1, 2); shadow s defobj (1, 2); shadow s setlen 4; shadow s active;",
         "(shadow color s 0.05 0.05 0.2 0.55)\n(shadow setlen s 4 1 2)\n(shadow defobj s 1 2)\n(shadow setlen s 4)\n(shadow active s)\n"},
        {"blur 0 color (1, 1, 1, 0.8); blur 0 scale (1, 2, 3); blur 0 scale (1, 2); blur 0 duration 2; blur 0 active;",
         "(blur color 0 1 1 1 0.8)\n(blur scale 0 1 2 3)\n(blur scale 0 1 2)\n(blur duration 0 2)\n(blur active 0)\n"},
        {"bloom 0 color (0.6, 0.6, 0.6, 1); bloom 0 settings (256, 4, 2); bloom 0 x (1, 2); bloom 0 fullscreen 1; bloom 0 active;",
         "(bloom color 0 0.6 0.6 0.6 1)\n(bloom settings 0 256 4 2)\n(bloom x 0 1 2)\n(bloom fullscreen 0 1)\n(bloom active 0)\n"},
        {"glow 0 color (1, 1, 1, 1); glow 0 settings (256, 4, 2); glow 0 y (1, 2); glow 0 active 1; glow 0 x;",
         "(glow color 0 1 1 1 1)\n(glow settings 0 256 4 2)\n(glow y 0 1 2)\n(glow active 0 1)\n(glow x 0)\n"},
        {"csg c settings (1, 2, 1, 0); csg c settings (1, 2, 1); csg c z (1, 2); csg c opmode 0; csg c active;",
         "(csg settings c 1 2 1 0)\n(csg settings c 1 2 1)\n(csg z c 1 2)\n(csg opmode c 0)\n(csg active c)\n"},
        {"flare f lens (0.6, 1, 6, 1); flare f position (300, 200, 900); flare f add (1, 2); flare f size 40;",
         "(flare lens f 0.6 1 6 1)\n(flare position f 300 200 900)\n(flare add f 1 2)\n(flare size f 40)\n"},
        {"particle p volume (1, 2, 3); particle p single (1, 2, 3, 4); particle p total 200;",
         "(particle volume p 1 2 3)\n(particle single p 1 2 3 4)\n(particle total p 200)\n"},
        {"radio lmsize (256, 2); radio polydiv (2); radio calc;",
         "(radio lmsize 256 2)\n(radio polydiv 2)\n(radio calc)\n"},
        {"skybox rotation (0, 1, 0); skybox size 4000; skybox (\"sky\"); skybox size (4000);",
         "(skybox rotation 0 1 0)\n(skybox size 4000)\n(skybox sky)\n(skybox size 4000)\n"},
        {"scene fade (0, 0, 0, 1, -0.04); scene fogcolor (1, 2, 3, 4); scene camera (1, 8000, 60); scene clip (1, 2); scene fov 60; scene stop;",
         "(scene fade 0 0 0 1 (neg 0.04))\n(scene fogcolor 1 2 3 4)\n(scene camera 1 8000 60)\n(scene clip 1 2)\n(scene fov 60)\n(scene stop)\n"},
        {"h = load(\"house\"); t = load(\"stripes\", 2); s = new cShadow(h, -1); l = new cLight(-1); new cBlur; delete cLight(l); delete all; v = status cObject(h); k = status keystate(71);",
         "(expr (= h (load house)))\n(expr (= t (load stripes 2)))\n(expr (= s (new cShadow h (neg 1))))\n(expr (= l (new cLight (neg 1))))\n(expr (new cBlur))\n(expr (delete cLight l))\n(expr (delete all))\n(expr (= v (status cObject h)))\n(expr (= k (status keystate 71)))\n"},
        {"print \"hello\"; print 1.5; print x + 1; sleep 20; exit;",
         "(print hello)\n(print 1.5)\n(print (+ x 1))\n(sleep 20)\n(exit)\n"},
        {"scene fade (0, 0, 0, 1, -0.04); while (time < 1500) { scene fade; sleep 25; }",
         "(scene fade 0 0 0 1 (neg 0.04))\n(while (< (time) 1500) {(scene fade) (sleep 25)})\n"},
        {"function add(a, b) { t = a + b; return t; } x = add(1, 2); y = add(x, 3) * 2;",
         "null\n(expr (= x (call add (arg 1 2))))\n(expr (= y (* (call add (arg x 3)) 2)))\n"},
        {"array a[10]; for (i = 0; i < 10; i++) a[i] = i * i; if (a[3] == 9) print \"nine\"; else { print \"no\"; }",
         "(empty)\n(for (= i 0) (< i 10) (++ i) (expr (= a[i] (* i i))))\n(ifelse (== a[3] 9) (print nine) {(print no)})\n"},
        {"x = 1 + 2 * 3 - -4 / 5 % 6; y = !x && x || x != 2; z = x = y += 2; j = i++ + --a[2]; w = int(sin(1)) + sqrt(random(1, 6)) + rnd + time;",
         "(expr (= x (- (+ 1 (* 2 3)) (% (/ (neg 4) 5) 6))))\n(expr (|| (&& (= y (! x)) x) (!= x 2)))\n(expr (= z (= x (+= y 2))))\n(expr (= j (+ (++ i) (-- a[2]))))\n(expr (= w (+ (+ (+ (int (sin 1)) (sqrt (random 1 6))) (random)) (time))))\n"},
        {"i = 0; while (i < 3) { i++; object i position (i, 0, 0); }",
         "(expr (= i 0))\n(while (< i 3) {(expr (++ i)) (object position i i 0 0)})\n"},
        {"format = 1; for2 = 2; objects = 3; newx = 4; loads = 5; x = format + for2 + objects + newx + loads;",
         "(expr (= format 1))\n(expr (= for2 2))\n(expr (= objects 3))\n(expr (= newx 4))\n(expr (= loads 5))\n(expr (= x (+ (+ (+ (+ format for2) objects) newx) loads)))\n"},
        {"if (status cObject(h)) print \"drawn\";",
         "(if (status cObject h) (print drawn))\n"},
        {"; ; { } {;}",
         "(empty)\n(empty)\n(empty)\n{(empty)}\n"},
    };
    // The left side is a std::string, so the texts are compared and not the pointers. A mismatch
    // does not stop the loop: one run shows each row that changed, with its script to identify it.
    for (const Row &row : rows) EXPECT_EQ(tree(row.script), row.tree) << row.script;
}
