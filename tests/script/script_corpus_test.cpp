// Every script fuzzing corpus input, seeds and crashes the fuzzer found alike, parsed and
// compiled again; under the sanitizers any fault fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/script_inputs.h"

TEST(ScriptCorpus, Inputs) {
    const std::filesystem::path folder = std::filesystem::path(TEST_SOURCE_DIR) / "../fuzz/corpus/script";
    int inputs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        SCOPED_TRACE(entry.path().filename().string());
        tessary::fuzzing::parseScriptInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << folder;
}
