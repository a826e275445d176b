// libFuzzer target: arbitrary bytes through the mesh file (see reader_inputs.h).
#include "reader_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::readMeshFileInput(data, size);
    return 0;
}
