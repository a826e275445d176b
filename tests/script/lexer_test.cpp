// The scanner: token streams of the edge cases, line counting and line-end translation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "script/lexer.h"

using namespace tessary;

namespace {

// "T_ID(a) T_INCREMENT ..." for a text; the line counter after it in lines.
std::string tokens(const std::string &text, int32_t &lines) {
    std::string stream;
    for (const LexedToken &token : lexScriptText(text, lines)) {
        if (!stream.empty()) stream += ' ';
        stream += scriptTokenName(token.code);
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(token.number));
        if (!token.text.empty()) stream += "(" + token.text + ")";
        // The test looks at the end of the whole stream, so it holds just after the bare name was
        // added: a token with text already ends in ")". For ".5" the stream becomes "T_NUM" and
        // then "T_NUM(0.5)". The %g format keeps six digits, which hides the float's rounding
        // error.
        if (stream.ends_with("T_NUM")) stream += std::string("(") + number + ")";
    }
    return stream;
}

std::string tokens(const std::string &text) {
    int32_t lines = 0;
    return tokens(text, lines);
}

}  // namespace

TEST(Lexer, TokenStreams) {
    struct Case {
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {"a+++b", "T_ID(a) T_INCREMENT T_ADD T_ID(b)"},
        {"x--y", "T_ID(x) T_DECREMENT T_ID(y)"},
        {"!==", "T_NEQUAL T_ASSIGN"},
        {"1..2", "T_NUM(1) T_DOT T_NUM(0.2)"},
        {"1e3", "T_NUM(1) T_ID(e3)"},
        {"5.", "T_NUM(5) T_DOT"},
        {"1.2.3", "T_NUM(1.2) T_NUM(0.3)"},
        {".5 -1", "T_NUM(0.5) T_SUB T_NUM(1)"},
        {"format for2 for IF if _x9", "T_ID(format) T_ID(for2) T_FOR T_ID(IF) T_IF T_ID(_x9)"},
        {"rnd random framer objects", "T_RANDOM T_RANDOM T_KEYFR T_ID(objects)"},
        {"a/=b%=c%d*=e", "T_ID(a) T_DIVBY T_ID(b) T_REMFROM T_ID(c) T_REMAINDER T_ID(d) T_MULBY T_ID(e)"},
        {"&&||", "T_AND T_OR"},
        {"== != >= <= > < = ; , ( ) { } [ ]",
         "T_EQUAL T_NEQUAL T_GTE T_LTE T_GT T_LT T_ASSIGN T_ENDSTMT T_COMMA T_OPENPAR T_CLOSEPAR T_BEGINCS "
         "T_ENDCS T_OPENBRACK T_CLOSEBRACK"},
        {"\"house\"", "T_COMMAS T_ID(house) T_COMMAS"},
        {"& | # $ ' : ? \\ ^ ~ ` @",
         "TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR TT_ERROR"},
        {"a\x01\x80\xff" "b", "T_ID(a) TT_ERROR TT_ERROR TT_ERROR T_ID(b)"},
        {"x/ /y", "T_ID(x) T_DIV T_DIV T_ID(y)"},
        {"a // c */ b\nb", "T_ID(a) T_ID(b)"},
        {"/**/x /*/ y */z", "T_ID(x) T_ID(z)"},
        {"a /* unclosed", "T_ID(a)"},
        {"a // no newline", "T_ID(a)"},
        {"a\r\nb\rc", "T_ID(a) T_ID(b) T_ID(c)"},
    };
    for (const Case &c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(Lexer, NulByteIsAnError) {
    // The explicit length 3 keeps the zero byte and the b; built from the bare literal, the string
    // would end after a.
    EXPECT_EQ(tokens(std::string("a\0b", 3)), "T_ID(a) TT_ERROR T_ID(b)");
}

TEST(Lexer, NumbersAreRoundedToDoubleAndThenToFloat) {
    int32_t lines = 0;
    // The third lies just above the midpoint between the floats 1 and 1 + 2^-23: a direct
    // rounding gives 1 + 2^-23, but the double nearest to it is the midpoint itself, which
    // rounds to the even float 1.
    const auto stream = lexScriptText("0.1 16777217 1.0000000596046447753906251", lines);
    ASSERT_EQ(stream.size(), 3u);
    EXPECT_EQ(stream[0].number, 0.1f);
    // 16777217 is 2^24 + 1, exact as a double but midway between the floats 16777216 and 16777218;
    // the tie goes to the even one.
    EXPECT_EQ(stream[1].number, 16777216.0f);
    EXPECT_EQ(stream[2].number, 1.0f) << "not the float above 1";
}

TEST(Lexer, CountsLinesIncludingCommentsAndEveryLineEnd) {
    struct Case {
        const char *text;
        int32_t lines;
    };
    // The count is one more than the number of line ends, so the empty text has 1. CR LF counts
    // once: "\r\n\n\r" holds CR LF, LF and CR, three ends, hence 4.
    const Case cases[] = {
        {"", 1},
        {"a\nb\n", 3},
        {"// one\n// two\n\n", 4},
        {"/* 1\n2\n3 */ x", 3},
        {"a\r\nb\r\n", 3},
        {"\r\r", 3},
        {"\r\n\n\r", 4},
    };
    for (const Case &c : cases) {
        int32_t lines = 0;
        tokens(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(Lexer, CrLfSplitAcrossReadsIsOneNewline) {
    char text[] = "a\r\nb";
    // Size 4 leaves out the literal's closing zero byte, so the input ends right after b.
    FILE *file = fmemopen(text, 4, "rb");
    ASSERT_NE(file, nullptr);
    beginScriptInput(file);
    char buffer[8];
    // The two bytes asked for are used up by a and the CR, which is delivered as a newline. The LF
    // of the pair is still unread, so the reader has to remember the CR until the next call.
    ASSERT_EQ(readScriptText(file, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "a\n");
    // Returning 0 for the skipped LF would look like the end of the input, as the last read below
    // shows, and b would be lost.
    ASSERT_EQ(readScriptText(file, buffer, 1), 1) << "the LF of the pair is skipped and reading goes on";
    EXPECT_EQ(buffer[0], 'b');
    EXPECT_EQ(readScriptText(file, buffer, 1), 0);
    endScriptInput();
    std::fclose(file);
}

TEST(Lexer, LongBlankRunsAndCommentsScanInLinearTime) {
    // Scanning each of these again from its start for every block read took minutes; in
    // one pass it takes well under a second (a few under the sanitizers).
    const size_t length = size_t{16} << 20;
    const std::string filler(length, 'x');
    for (const std::string &text : {std::string(length, ' ') + "\nx", "//" + filler + "\nx", "/*" + filler + "\n*/x"}) {
        const auto start = std::chrono::steady_clock::now();
        int32_t lines = 0;
        EXPECT_EQ(tokens(text, lines), "T_ID(x)") << text.substr(0, 2);
        EXPECT_EQ(lines, 2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << text.substr(0, 2);
    }
}

// Messages spell tokens as scripts write them: each spelling scans as its own token.
TEST(Lexer, SpellingsScanAsTheirTokens) {
    int spelled = 0;
    for (int code = 258; code < 335; ++code) {
        const char *spelling = scriptTokenSpelling(code);
        // Codes without a spelling are passed over silently; the final count catches a spelling
        // that goes missing. The range holds 77 codes, and 73 spelled ones leave the four
        // exceptions.
        if (!spelling) continue;
        ++spelled;
        int32_t lines = 0;
        const std::vector<LexedToken> tokens = lexScriptText(spelling, lines);
        ASSERT_EQ(tokens.size(), 1u) << spelling;
        EXPECT_EQ(tokens[0].code, code) << spelling;
    }
    EXPECT_EQ(spelled, 73) << "every token but names, numbers, rejected bytes and UMINUS";
}
