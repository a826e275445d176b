// libFuzzer target: arbitrary bytes as an ARB program file (see file_inputs.h).
#include "file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readProgramInput(data, size);
    return 0;
}
