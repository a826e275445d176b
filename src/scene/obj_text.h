// Line scanning for the OBJ reader and its material libraries: blanks, line ends, numbers
// read the way "%f" and "%d" read them but never past the line. Any thread.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tessary::objtext {

inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

inline const char *skipBlanks(const char *p, const char *end) {
    while (p < end && isBlank(*p)) ++p;
    return p;
}

// Calls line(start, stop) for every line of [p, end), stop at its line end character or at
// end. A line ends at '\n', '\r' or both; each '\n' is looked for once, so text whose
// lines end in '\r' alone is scanned in linear time too.
template <typename Line>
void forEachLine(const char *p, const char *end, Line line) {
    const char *newline = nullptr;  // the first '\n' at or after p, or end
    while (p < end) {
        if (!newline || newline < p) {
            const void *found = std::memchr(p, '\n', end - p);
            newline = found ? static_cast<const char *>(found) : end;
        }
        const void *cr = std::memchr(p, '\r', newline - p);
        const char *stop = cr ? static_cast<const char *>(cr) : newline;
        line(p, stop);
        p = stop < end ? stop + 1 : end;
    }
}

// The text from p to the line's end without blanks at either side.
inline std::string_view trimmed(const char *p, const char *end) {
    p = skipBlanks(p, end);
    while (end > p && isBlank(end[-1])) --end;
    return {p, static_cast<size_t>(end - p)};
}

// True when the line starts with the keyword followed by a blank or the line's end; p then
// stands after the keyword.
inline bool startsWord(const char *&p, const char *end, std::string_view keyword) {
    if (static_cast<size_t>(end - p) < keyword.size() || std::memcmp(p, keyword.data(), keyword.size()) != 0) {
        return false;
    }
    const char *after = p + keyword.size();
    if (after < end && !isBlank(*after)) return false;
    p = after;
    return true;
}

// One "%f" conversion confined to [p, end): leading blanks, an optional sign, a decimal
// number, "inf" or "nan". False (nothing consumed) when no number starts here.
inline bool readFloat(const char *&p, const char *end, float &value) {
    const char *start = skipBlanks(p, end);
    const char *digits = start < end && *start == '+' ? start + 1 : start;
    if (digits < end && (*digits == '+' || (*digits == '-' && digits != start))) return false;
    const auto [next, error] = std::from_chars(digits, end, value);
    if (error == std::errc::invalid_argument) return false;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a float: what strtof makes of it (infinity or zero).
        char copy[64] = {};
        std::memcpy(copy, digits, std::min<size_t>(next - digits, sizeof copy - 1));
        value = std::strtof(copy, nullptr);
    }
    p = next;
    return true;
}

// One "%d" conversion confined to [p, end). Numbers beyond the int32 range saturate just
// past it: nothing can be numbered that far.
inline bool readInt(const char *&p, const char *end, int64_t &value) {
    const char *q = skipBlanks(p, end);
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q >= end || *q < '0' || *q > '9') return false;
    int64_t n = 0;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) n = std::min<int64_t>(n * 10 + (*q - '0'), INT32_MAX + int64_t(1));
    value = negative ? -n : n;
    p = q;
    return true;
}

// Up to count floats separated by blanks; returns how many were read.
inline int readFloats(const char *&p, const char *end, float *values, int count) {
    int read = 0;
    while (read < count && readFloat(p, end, values[read])) ++read;
    return read;
}

}  // namespace tessary::objtext
