// libFuzzer target: arbitrary bytes through the script front end (see script_inputs.h).
#include "script_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessary::fuzzing::parseScriptInput(data, size);
    return 0;
}
