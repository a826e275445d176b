// libFuzzer target: arbitrary bytes through the max3ds reader (see reader_inputs.h).
#include "reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::read3dsInput(data, size);
    return 0;
}
