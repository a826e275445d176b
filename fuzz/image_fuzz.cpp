// libFuzzer target: arbitrary bytes as an image file (decode, fit, mipmaps) (see file_inputs.h).
#include "file_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readImageInput(data, size);
    return 0;
}
