// libFuzzer target: arbitrary bytes through the bitmap font's glyph file reader (see
// reader_inputs.h).
#include "reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readFontFileInput(data, size);
    return 0;
}
