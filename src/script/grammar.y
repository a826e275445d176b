/* The grammar of the script language: LALR(1), one token of look-ahead, shift wins a
   shift/reduce conflict (the dangling else), error recovery through `error`.
   Main thread, during the parse. Each action is one call into the tree builder, which owns
   the tree and the symbol table; the parser stack starts with room for 200 states and
   doubles up to 10000. Locations are script lines only: a token's is the line it starts on,
   a rule's runs from its first token's line, which the tree builder gives the nodes the
   rule's action makes. */

%code requires {
#include "script/lexer.h"
#include "script/tree.h"
}

%code {
#include "script/lexer.h"
#include "script/tree_builder.h"

void scripterror(const char *message);

using namespace tessary;

/* A rule begins on the line of its first token (an empty rule where the token before it
   ends); computed before each action, so the builder stamps that action's nodes with it. */
#define YYLLOC_DEFAULT(Current, Rhs, N)                                                   \
    do {                                                                                  \
        (Current).first_line = (N) ? YYRHSLOC(Rhs, 1).first_line : YYRHSLOC(Rhs, 0).last_line; \
        (Current).last_line = YYRHSLOC(Rhs, N).last_line;                                 \
        (Current).first_column = (Current).last_column = 0;                               \
        setRuleLine((Current).first_line);                                                \
    } while (0)
}

%define api.prefix {script}
%locations
/* Syntax errors say what was found and what could have come instead: the tokens the state
   the error is met in takes, which after a default reduction are those that end the
   expression rather than every operator that could go on with it. */
%define parse.error custom
/* The dangling else: shifting the else gives it to the nearest open if. */
%expect 1

%union {
    tessary::ScriptName name;       /* an identifier's text, in the scanner's input */
    const char *keyword;            /* a keyword's text, as the scanner's table spells it */
    float number;                   /* a number's value */
    tessary::ScriptSymbol *symbol;  /* a resolved identifier */
    tessary::ScriptNode *node;      /* a statement or expression */
}

%token TT_ERROR 258 T_IF 259 T_ELSE 260 T_PRINT 261 T_WHILE 262 T_FOR 263 T_ASSIGN 264
%token T_EQUAL 265 T_ENDSTMT 266 T_COMMA 267 T_OPENPAR 268 T_CLOSEPAR 269 T_OPENBRACK 270
%token T_CLOSEBRACK 271 T_BEGINCS 272 T_ENDCS 273 T_FUNCTION 274 T_RETURN 275 T_EXIT 276
%token T_SLEEP 277 T_SIN 278 T_COS 279 T_TAN 280 T_ASIN 281 T_ACOS 282 T_ATAN 283 T_SQRT 284
%token T_RANDOM 285 T_TIME 286 T_ARRAY 287 T_INT 288 T_AND 289 T_OR 290 T_NOT 291
%token T_INCREMENT 292 T_DECREMENT 293 T_ADDTO 294 T_SUBFROM 295 T_DIVBY 296 T_MULBY 297
%token T_REMFROM 298 T_REMAINDER 299 T_DOT 300 T_COMMAS 301 T_OBJECT 302 T_SCENE 303
%token T_LOAD 304 T_DELETE 305 T_SKYBOX 306 T_RADIO 307 T_FLUIDE 308 T_WATER 309 T_LIGHT 310
%token T_FLARE 311 T_BLOOM 312 T_BLUR 313 T_KEYFR 314 T_NEW 315 T_TEXGFX 316 T_PARTICLE 317
%token T_DEFORM 318 T_STATUS 319 T_SHADOW 320 T_CSG 321 T_GLOW 322
%token <name> T_ID 323
%token <number> T_NUM 324
%token T_GTE 325 T_LTE 326 T_GT 327 T_LT 328 T_NEQUAL 329 T_ADD 330 T_SUB 331 T_DIV 332
%token T_MUL 333 UMINUS 334
/* The keywords carry their own text, for the places where a keyword is just a word. */
%type <keyword> T_IF T_ELSE T_PRINT T_WHILE T_FOR T_FUNCTION T_RETURN T_EXIT T_SLEEP T_SIN T_COS
%type <keyword> T_TAN T_ASIN T_ACOS T_ATAN T_SQRT T_RANDOM T_TIME T_ARRAY T_INT T_OBJECT T_SCENE
%type <keyword> T_LOAD T_DELETE T_SKYBOX T_RADIO T_FLUIDE T_WATER T_LIGHT T_FLARE T_BLOOM T_BLUR
%type <keyword> T_KEYFR T_NEW T_TEXGFX T_PARTICLE T_DEFORM T_STATUS T_SHADOW T_CSG T_GLOW

%type <node> statement_list statement scene_statement while_statement if_statement
%type <node> optional_else_statement compound_statement expression equal_expression
%type <node> assign_expression add_expression mul_expression simple_expression lvalue
%type <node> exprlist nonempty_exprlist
%type <symbol> identifier word
%type <keyword> keyword

%start program

%%

program
    : statement_list                                    { setRoot($1); }
    ;

statement_list
    : statement_list statement                          { $$ = makeNode(nodeSequence, $1, $2); }
    | %empty                                            { $$ = makeNode(nodeEmpty); }
    ;

statement
    : T_ENDSTMT                                         { $$ = makeNode(nodeEmpty); }
    | expression T_ENDSTMT                              { $$ = makeNode(nodeExpressionStatement, $1); }
    | T_PRINT expression T_ENDSTMT                      { $$ = makeNode(nodePrint, $2); }
    | T_PRINT T_COMMAS word T_COMMAS T_ENDSTMT          { $$ = makeSymbolNode(nodePrint, $3); }
    | if_statement
    | while_statement
    | compound_statement
    | T_SLEEP expression T_ENDSTMT                      { $$ = makeNode(nodeSleep, $2); }
    | T_FUNCTION identifier                             { beginFunction($2); }
          T_OPENPAR identlist T_CLOSEPAR compound_statement { endFunction($2, $7); $$ = nullptr; }
    | T_RETURN expression T_ENDSTMT                     { $$ = makeNode(nodeReturn, $2); }
    | T_EXIT T_ENDSTMT                                  { $$ = makeNode(nodeExit); }
    | T_ARRAY identifier T_OPENBRACK T_NUM T_CLOSEBRACK T_ENDSTMT { $$ = declareArray($2, $4); }
    | error T_ENDSTMT                                   { $$ = makeNode(nodeErrorStatement); }
    | scene_statement
    ;

/* Instance forms: A4 'keyword h name ( a , b , c , d )', A3, A2, A1 'keyword h name a',
   A0 'keyword h name'; h is the instance handle, name a word. Every class has A0, for the
   commands that read no arguments. */
scene_statement
    : T_OBJECT expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeObjectCommand, $3, $2, $5, $7, $9, $11); }
    | T_OBJECT expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeObjectCommand, $3, $2, $5, $7, $9); }
    | T_OBJECT expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeObjectCommand, $3, $2, $5, $7); }
    | T_OBJECT expression word expression T_ENDSTMT { $$ = makeCommand(nodeObjectCommand, $3, $2, $4); }
    | T_OBJECT expression word T_ENDSTMT          { $$ = makeCommand(nodeObjectCommand, $3, $2); }

    | T_DEFORM expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeDeformCommand, $3, $2, $5, $7, $9, $11); }
    | T_DEFORM expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeDeformCommand, $3, $2, $5, $7, $9); }
    | T_DEFORM expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeDeformCommand, $3, $2, $5, $7); }
    | T_DEFORM expression word expression T_ENDSTMT { $$ = makeCommand(nodeDeformCommand, $3, $2, $4); }
    | T_DEFORM expression word T_ENDSTMT                { $$ = makeCommand(nodeDeformCommand, $3, $2); }

    | T_KEYFR expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFramerCommand, $3, $2, $5, $7, $9, $11); }
    | T_KEYFR expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFramerCommand, $3, $2, $5, $7, $9); }
    | T_KEYFR expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFramerCommand, $3, $2, $5, $7); }
    | T_KEYFR expression word expression T_ENDSTMT { $$ = makeCommand(nodeFramerCommand, $3, $2, $4); }
    | T_KEYFR expression word T_ENDSTMT           { $$ = makeCommand(nodeFramerCommand, $3, $2); }

    | T_LIGHT expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeLightCommand, $3, $2, $5, $7, $9); }
    | T_LIGHT expression word expression T_ENDSTMT { $$ = makeCommand(nodeLightCommand, $3, $2, $4); }
    | T_LIGHT expression word T_ENDSTMT                 { $$ = makeCommand(nodeLightCommand, $3, $2); }

    | T_TEXGFX expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeTexgfxCommand, $3, $2, $5, $7, $9); }
    | T_TEXGFX expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeTexgfxCommand, $3, $2, $5, $7); }
    | T_TEXGFX expression word expression T_ENDSTMT { $$ = makeCommand(nodeTexgfxCommand, $3, $2, $4); }
    | T_TEXGFX expression word T_ENDSTMT                { $$ = makeCommand(nodeTexgfxCommand, $3, $2); }

    | T_WATER expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeWaterCommand, $3, $2, $5, $7, $9); }
    | T_WATER expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeWaterCommand, $3, $2, $5, $7); }
    | T_WATER expression word expression T_ENDSTMT { $$ = makeCommand(nodeWaterCommand, $3, $2, $4); }
    | T_WATER expression word T_ENDSTMT           { $$ = makeCommand(nodeWaterCommand, $3, $2); }

    | T_FLUIDE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFluideCommand, $3, $2, $5, $7, $9, $11); }
    | T_FLUIDE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFluideCommand, $3, $2, $5, $7, $9); }
    | T_FLUIDE expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFluideCommand, $3, $2, $5, $7); }
    | T_FLUIDE expression word expression T_ENDSTMT { $$ = makeCommand(nodeFluideCommand, $3, $2, $4); }
    | T_FLUIDE expression word T_ENDSTMT          { $$ = makeCommand(nodeFluideCommand, $3, $2); }

    | T_SHADOW expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeShadowCommand, $3, $2, $5, $7, $9, $11); }
    | T_SHADOW expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeShadowCommand, $3, $2, $5, $7, $9); }
    | T_SHADOW expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeShadowCommand, $3, $2, $5, $7); }
    | T_SHADOW expression word expression T_ENDSTMT { $$ = makeCommand(nodeShadowCommand, $3, $2, $4); }
    | T_SHADOW expression word T_ENDSTMT          { $$ = makeCommand(nodeShadowCommand, $3, $2); }

    | T_BLUR expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBlurCommand, $3, $2, $5, $7, $9, $11); }
    | T_BLUR expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBlurCommand, $3, $2, $5, $7, $9); }
    | T_BLUR expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBlurCommand, $3, $2, $5, $7); }
    | T_BLUR expression word expression T_ENDSTMT { $$ = makeCommand(nodeBlurCommand, $3, $2, $4); }
    | T_BLUR expression word T_ENDSTMT            { $$ = makeCommand(nodeBlurCommand, $3, $2); }

    | T_BLOOM expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBloomCommand, $3, $2, $5, $7, $9, $11); }
    | T_BLOOM expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBloomCommand, $3, $2, $5, $7, $9); }
    | T_BLOOM expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeBloomCommand, $3, $2, $5, $7); }
    | T_BLOOM expression word expression T_ENDSTMT { $$ = makeCommand(nodeBloomCommand, $3, $2, $4); }
    | T_BLOOM expression word T_ENDSTMT           { $$ = makeCommand(nodeBloomCommand, $3, $2); }

    | T_GLOW expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeGlowCommand, $3, $2, $5, $7, $9, $11); }
    | T_GLOW expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeGlowCommand, $3, $2, $5, $7, $9); }
    | T_GLOW expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeGlowCommand, $3, $2, $5, $7); }
    | T_GLOW expression word expression T_ENDSTMT { $$ = makeCommand(nodeGlowCommand, $3, $2, $4); }
    | T_GLOW expression word T_ENDSTMT            { $$ = makeCommand(nodeGlowCommand, $3, $2); }

    | T_CSG expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeCsgCommand, $3, $2, $5, $7, $9, $11); }
    | T_CSG expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeCsgCommand, $3, $2, $5, $7, $9); }
    | T_CSG expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeCsgCommand, $3, $2, $5, $7); }
    | T_CSG expression word expression T_ENDSTMT  { $$ = makeCommand(nodeCsgCommand, $3, $2, $4); }
    | T_CSG expression word T_ENDSTMT             { $$ = makeCommand(nodeCsgCommand, $3, $2); }

    | T_FLARE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFlareCommand, $3, $2, $5, $7, $9, $11); }
    | T_FLARE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFlareCommand, $3, $2, $5, $7, $9); }
    | T_FLARE expression word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeFlareCommand, $3, $2, $5, $7); }
    | T_FLARE expression word expression T_ENDSTMT { $$ = makeCommand(nodeFlareCommand, $3, $2, $4); }
    | T_FLARE expression word T_ENDSTMT                 { $$ = makeCommand(nodeFlareCommand, $3, $2); }

    | T_PARTICLE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeParticleCommand, $3, $2, $5, $7, $9); }
    | T_PARTICLE expression word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeParticleCommand, $3, $2, $5, $7, $9, $11); }
    | T_PARTICLE expression word expression T_ENDSTMT { $$ = makeCommand(nodeParticleCommand, $3, $2, $4); }
    | T_PARTICLE expression word T_ENDSTMT              { $$ = makeCommand(nodeParticleCommand, $3, $2); }

    /* Forms without an instance handle. */
    | T_RADIO word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeRadioCommand, $2, $4, $6); }
    | T_RADIO word T_OPENPAR expression T_CLOSEPAR T_ENDSTMT { $$ = makeCommand(nodeRadioCommand, $2, $4); }
    | T_RADIO word T_ENDSTMT                      { $$ = makeCommand(nodeRadioCommand, $2); }

    | T_SKYBOX word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSkyboxCommand, $2, $4, $6, $8); }
    | T_SKYBOX word expression T_ENDSTMT          { $$ = makeCommand(nodeSkyboxCommand, $2, $3); }
    | T_SKYBOX word T_ENDSTMT                           { $$ = makeCommand(nodeSkyboxCommand, $2); }
    | T_SKYBOX T_OPENPAR T_COMMAS word T_COMMAS T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSkyboxCommand, $4); }

    | T_SCENE word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSceneCommand, $2, $4, $6, $8, $10, $12); }
    | T_SCENE word T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSceneCommand, $2, $4, $6, $8, $10); }
    | T_SCENE word T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSceneCommand, $2, $4, $6, $8); }
    | T_SCENE word T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
                                                        { $$ = makeCommand(nodeSceneCommand, $2, $4, $6); }
    | T_SCENE word expression T_ENDSTMT           { $$ = makeCommand(nodeSceneCommand, $2, $3); }
    | T_SCENE word T_ENDSTMT                      { $$ = makeCommand(nodeSceneCommand, $2); }
    ;

while_statement
    : T_WHILE T_OPENPAR expression T_CLOSEPAR statement { $$ = makeNode(nodeWhile, $3, $5); }
    | T_FOR T_OPENPAR expression T_ENDSTMT expression T_ENDSTMT expression T_CLOSEPAR statement
                                                        { $$ = makeNode(nodeFor, $3, $5, $7, $9); }
    ;

if_statement
    : T_IF T_OPENPAR expression T_CLOSEPAR statement optional_else_statement { $$ = makeIf($3, $5, $6); }
    ;

optional_else_statement
    : T_ELSE statement                                  { $$ = $2; }
    | %empty                                            { $$ = nullptr; }
    ;

compound_statement
    : T_BEGINCS statement_list T_ENDCS                  { $$ = $2; }
    ;

/* Operators, loosest first: && || ; comparisons ; assignments (right) ; + - ; * / % ; unary. */
expression
    : equal_expression
    | expression T_AND equal_expression                 { $$ = makeNode(nodeAnd, $1, $3); }
    | expression T_OR equal_expression                  { $$ = makeNode(nodeOr, $1, $3); }
    ;

equal_expression
    : equal_expression T_EQUAL assign_expression        { $$ = makeNode(nodeEqual, $1, $3); }
    | equal_expression T_NEQUAL assign_expression       { $$ = makeNode(nodeNotEqual, $1, $3); }
    | equal_expression T_GT assign_expression           { $$ = makeNode(nodeGreater, $1, $3); }
    | equal_expression T_LT assign_expression           { $$ = makeNode(nodeLess, $1, $3); }
    | equal_expression T_GTE assign_expression          { $$ = makeNode(nodeGreaterEqual, $1, $3); }
    | equal_expression T_LTE assign_expression          { $$ = makeNode(nodeLessEqual, $1, $3); }
    | assign_expression
    ;

assign_expression
    : lvalue T_ASSIGN assign_expression                 { $$ = makeNode(nodeAssign, $1, $3); }
    | lvalue T_ADDTO assign_expression                  { $$ = makeNode(nodeAddTo, $1, $3); }
    | lvalue T_SUBFROM assign_expression                { $$ = makeNode(nodeSubtractFrom, $1, $3); }
    | lvalue T_DIVBY assign_expression                  { $$ = makeNode(nodeDivideBy, $1, $3); }
    | lvalue T_MULBY assign_expression                  { $$ = makeNode(nodeMultiplyBy, $1, $3); }
    | lvalue T_REMFROM assign_expression                { $$ = makeNode(nodeRemainderBy, $1, $3); }
    | add_expression
    ;

add_expression
    : add_expression T_ADD mul_expression               { $$ = makeNode(nodeAdd, $1, $3); }
    | add_expression T_SUB mul_expression               { $$ = makeNode(nodeSubtract, $1, $3); }
    | mul_expression
    ;

mul_expression
    : mul_expression T_MUL simple_expression            { $$ = makeNode(nodeMultiply, $1, $3); }
    | mul_expression T_DIV simple_expression            { $$ = makeNode(nodeDivide, $1, $3); }
    | mul_expression T_REMAINDER simple_expression      { $$ = makeNode(nodeRemainder, $1, $3); }
    | simple_expression
    ;

simple_expression
    : identifier                                        { $$ = makeSymbolNode(nodeVariable, $1); }
    | lvalue T_INCREMENT                                { $$ = makeNode(nodeIncrement, $1); }
    | lvalue T_DECREMENT                                { $$ = makeNode(nodeDecrement, $1); }
    | T_INCREMENT lvalue                                { $$ = makeNode(nodeIncrement, $2); }
    | T_DECREMENT lvalue                                { $$ = makeNode(nodeDecrement, $2); }
    | identifier T_OPENBRACK expression T_CLOSEBRACK    { $$ = makeSymbolNode(nodeVariable, $1, $3); }
    | T_SUB simple_expression                           { $$ = makeNode(nodeNegate, $2); }
    | T_ADD simple_expression                           { $$ = $2; }
    | T_NOT simple_expression                           { $$ = makeNode(nodeNot, $2); }
    | T_INT T_OPENPAR expression T_CLOSEPAR             { $$ = makeNode(nodeInt, $3); }
    | T_SIN T_OPENPAR expression T_CLOSEPAR             { $$ = makeNode(nodeSin, $3); }
    | T_COS T_OPENPAR expression T_CLOSEPAR             { $$ = makeNode(nodeCos, $3); }
    | T_TAN T_OPENPAR expression T_CLOSEPAR             { $$ = makeNode(nodeTan, $3); }
    | T_ASIN T_OPENPAR expression T_CLOSEPAR            { $$ = makeNode(nodeAsin, $3); }
    | T_ACOS T_OPENPAR expression T_CLOSEPAR            { $$ = makeNode(nodeAcos, $3); }
    | T_ATAN T_OPENPAR expression T_CLOSEPAR            { $$ = makeNode(nodeAtan, $3); }
    | T_SQRT T_OPENPAR expression T_CLOSEPAR            { $$ = makeNode(nodeSqrt, $3); }
    | identifier T_OPENPAR exprlist T_CLOSEPAR          { $$ = makeCall($1, $3); }
    | T_RANDOM                                          { $$ = makeNode(nodeRandom); }
    | T_RANDOM T_OPENPAR expression T_COMMA expression T_CLOSEPAR { $$ = makeNode(nodeRandom, $3, $5); }
    | T_TIME                                            { $$ = makeNode(nodeTime); }
    | T_NUM                                             { $$ = makeNumber($1); }
    | T_OPENPAR expression T_CLOSEPAR                   { $$ = $2; }
    | T_LOAD T_OPENPAR T_COMMAS word T_COMMAS T_COMMA expression T_CLOSEPAR
                                                        { $$ = makeNamed(nodeLoad, $4, $7); }
    | T_LOAD T_OPENPAR T_COMMAS word T_COMMAS T_CLOSEPAR { $$ = makeNamed(nodeLoad, $4); }
    | T_NEW identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR { $$ = makeNamed(nodeNew, $2, $4, $6); }
    | T_NEW identifier T_OPENPAR expression T_CLOSEPAR  { $$ = makeNamed(nodeNew, $2, $4); }
    | T_NEW identifier                                  { $$ = makeNamed(nodeNew, $2); }
    | T_DELETE identifier T_OPENPAR expression T_CLOSEPAR { $$ = makeNamed(nodeDelete, $2, $4); }
    | T_DELETE identifier                               { $$ = makeNamed(nodeDelete, $2); }
    | T_STATUS identifier T_OPENPAR expression T_CLOSEPAR { $$ = makeNamed(nodeStatus, $2, $4); }
    | T_STATUS identifier                               { $$ = makeNamed(nodeStatus, $2); }
    ;

lvalue
    : identifier                                        { $$ = makeSymbolNode(nodeTarget, $1); }
    | identifier T_OPENBRACK expression T_CLOSEBRACK    { $$ = makeSymbolNode(nodeTarget, $1, $3); }
    ;

exprlist
    : nonempty_exprlist
    | %empty                                            { $$ = makeNode(nodeEmpty); }
    ;

nonempty_exprlist
    : expression T_COMMA nonempty_exprlist              { $$ = makeNode(nodeArgument, $1, $3); }
    | expression
    ;

identlist
    : nonempty_identlist
    | %empty
    ;

nonempty_identlist
    : identifier                                        { addParameter($1); }
          T_COMMA nonempty_identlist
    | identifier                                        { addParameter($1); }
    ;

identifier
    : T_ID                                              { $$ = resolveIdentifier($1); }
    ;

/* A command name, or a name between double quotes: any identifier, and also any keyword of
   the language, since the word there can never start a statement ('light l object b;',
   'load("water")'). */
word
    : identifier
    | keyword                                           { $$ = resolveKeyword($1); }
    ;

keyword
    : T_IF | T_ELSE | T_PRINT | T_WHILE | T_FOR | T_FUNCTION | T_RETURN | T_EXIT | T_SLEEP
    | T_SIN | T_COS | T_TAN | T_ASIN | T_ACOS | T_ATAN | T_SQRT | T_RANDOM | T_TIME | T_ARRAY
    | T_INT | T_OBJECT | T_SCENE | T_LOAD | T_DELETE | T_SKYBOX | T_RADIO | T_FLUIDE | T_WATER
    | T_LIGHT | T_FLARE | T_BLOOM | T_BLUR | T_KEYFR | T_NEW | T_TEXGFX | T_PARTICLE | T_DEFORM
    | T_STATUS | T_SHADOW | T_CSG | T_GLOW
    ;

%%

/* A syntax error: the look-ahead token (with its text when it is a name or a number) and
   the tokens the grammar would have taken there, as token codes, to the tree builder. */
static int yyreport_syntax_error(const yypcontext_t *context) {
    SyntaxError error;
    error.line = yypcontext_location(context)->first_line;
    error.previousLine = scriptPreviousTokenLine;
    const yysymbol_kind_t found = yypcontext_token(context);
    yysymbol_kind_t expected[YYNTOKENS];
    const int count = yypcontext_expected_tokens(context, expected, YYNTOKENS);
    /* Symbol kinds back to token codes: 0 is the end of the input, codes start at 258. */
    for (int code = 0; code <= UMINUS; code = code == 0 ? TT_ERROR : code + 1) {
        const yysymbol_kind_t kind = YYTRANSLATE(code);
        if (kind == found) error.found = code;
        for (int i = 0; i < count; ++i)
            if (expected[i] == kind) error.expected.push_back(code);
    }
    if (error.found == T_ID) error.foundText = std::string_view(scriptlval.name.text, scriptlval.name.length);
    if (error.found == T_NUM) error.foundNumber = scriptlval.number;
    if (error.found == TT_ERROR) error.rejectedByte = scriptRejectedByte;
    reportSyntaxError(error);
    return 0;
}

/* The grammar's own name of a token code, for diagnostics and tests. */
const char *scriptTokenName(int code) {
    return yysymbol_name(YYTRANSLATE(code));
}
