// The scanner's interface: input selection, the line counter, and a token dump for tests.
// Main thread, during the parse.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The next token's code (0 at the end of the input); identifiers and numbers leave their
// value in the grammar's value cell.
int scriptlex();
// The grammar's name of a token code ("T_ID", "$end", ...).
const char *scriptTokenName(int code);

namespace tessary {

// An identifier's text as the scanner found it: it points into the scanner's copy of the
// input, which lives until endScriptInput, so a name is copied only when it makes a symbol.
struct ScriptName {
    const char *text;  // not NUL-terminated
    int32_t length;
};

// The line of the text the scanner has reached: 1 at the start, one more per newline read,
// newlines inside comments included.
extern int32_t scriptLine;
// The byte of the last token the scanner rejected (TT_ERROR), 0..255.
extern int32_t scriptRejectedByte;
// The line where a block comment that runs to the end of the input opened; 0 when none did.
extern int32_t scriptUnclosedComment;
// The line of the token before the one the scanner returned last.
extern int32_t scriptPreviousTokenLine;

// How a token is written in a script ("object", ";", "&&"); null for names, numbers, the
// end of the input and bytes the scanner rejects.
const char *scriptTokenSpelling(int code);

// Hands the scanner a new input, resets the line counter and every scanner state. The first
// token read takes in the whole file.
void beginScriptInput(FILE *file);
// Frees the scanner's buffers and its copy of the input; the next beginScriptInput starts afresh.
void endScriptInput();
// Fills buffer with up to size bytes of the file, CR LF and lone CR turned into one newline.
// 0 at the end of the file; a read error ends the process with status 2.
int readScriptText(FILE *file, char *buffer, size_t size);

struct LexedToken {
    int code;          // token code
    std::string text;  // T_ID: the identifier
    float number;      // T_NUM: the value
};
// The whole token stream of a text, up to (not including) the end of input, and the line
// counter after it.
std::vector<LexedToken> lexScriptText(std::string_view text, int32_t &lines);

}  // namespace tessary
