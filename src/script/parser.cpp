// The front end's entry points: one parse of a file or a text, with every scanner and grammar
// state reset. Main thread (one parse at a time).
#include "script/parser.h"

#include "grammar.hpp"
#include "script/lexer.h"
#include "script/tree_builder.h"

// Where the grammar reports what it cannot go on from ("memory exhausted").
void scripterror(const char *message) { tessary::reportParseFailure(message); }

namespace tessary {

namespace {

// A stream over text in memory; fmemopen refuses an empty buffer, /dev/null stands in.
FILE *openText(std::string_view text) {
    if (text.empty()) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
}

}  // namespace

ParseResult parseScript(FILE *file) {
    ParseResult result;
    result.program = std::make_unique<ScriptProgram>();
    beginParse(result);
    beginScriptInput(file);
    result.status = scriptparse();
    if (scriptUnclosedComment > 0)
        result.messages.push_back({scriptUnclosedComment, "comment opened here is never closed: the rest of the script is ignored",
                                   Severity::mistake});
    finishParse();
    endScriptInput();
    endParse();
    return result;
}

ParseResult parseScriptText(std::string_view text) {
    FILE *file = openText(text);
    if (!file) {
        ParseResult result;
        result.program = std::make_unique<ScriptProgram>();
        return result;
    }
    ParseResult result = parseScript(file);
    std::fclose(file);
    return result;
}

std::vector<LexedToken> lexScriptText(std::string_view text, int32_t &lines) {
    std::vector<LexedToken> tokens;
    FILE *file = openText(text);
    if (!file) return tokens;
    beginScriptInput(file);
    while (const int code = scriptlex()) {
        LexedToken token{code, {}, 0.0f};
        if (code == T_ID) token.text.assign(scriptlval.name.text, static_cast<size_t>(scriptlval.name.length));
        if (code == T_NUM) token.number = scriptlval.number;
        tokens.push_back(std::move(token));
    }
    lines = scriptLine;
    endScriptInput();
    std::fclose(file);
    return tokens;
}

}  // namespace tessary
