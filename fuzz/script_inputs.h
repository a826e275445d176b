// One input through the script front end: scanner, grammar, tree builder and compiler, each
// parse from a fresh state, its program freed afterwards. Shared by the libFuzzer target and
// the corpus regression test, so every crash the fuzzer finds stays a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/compiler.h"
#include "script/parser.h"

namespace tessary::fuzzing {

inline void parseScriptInput(const uint8_t *data, size_t size) {
    ParseResult parsed = parseScriptText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (parsed.program->root) compileScript(*parsed.program);
}

}  // namespace tessary::fuzzing
