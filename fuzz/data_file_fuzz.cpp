// libFuzzer target: arbitrary bytes as a data file of the kind the first byte picks (see file_inputs.h).
#include "file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readDataFileInput(data, size);
    return 0;
}
