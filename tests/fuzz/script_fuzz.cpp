// Fuzz target: the script front end (scanner, grammar, tree builder, compiler) on any bytes.
// Each input is parsed from a fresh state; its program is freed before the next.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/compiler.h"
#include "script/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::ParseResult parsed = tessary::parseScriptText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (parsed.program->root) tessary::compileScript(*parsed.program);
    return 0;
}
