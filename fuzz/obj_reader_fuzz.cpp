// libFuzzer target: arbitrary bytes through the obj reader (see reader_inputs.h).
#include "reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readObjInput(data, size);
    return 0;
}
