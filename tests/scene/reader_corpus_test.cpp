// Every fuzzing corpus input, seeds and crashes the fuzzer found alike, read again by its
// reader; under the sanitizers any read outside an array fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../../fuzz/file_inputs.h"
#include "../../fuzz/reader_inputs.h"

namespace {

void readCorpus(const char *target, void (*read)(const uint8_t *, size_t)) {
    const std::filesystem::path folder = std::filesystem::path(TEST_SOURCE_DIR) / "../fuzz/corpus" / target;
    int inputs = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        SCOPED_TRACE(entry.path().filename().string());
        read(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << folder;
}

}  // namespace

TEST(ReaderCorpus, ObjInputs) { readCorpus("obj_reader", tessary::fuzzing::readObjInput); }
TEST(ReaderCorpus, Max3dsInputs) { readCorpus("max3ds_reader", tessary::fuzzing::read3dsInput); }
TEST(ReaderCorpus, MeshFileInputs) { readCorpus("mesh_file", tessary::fuzzing::readMeshFileInput); }
TEST(ReaderCorpus, FontFileInputs) { readCorpus("font_file", tessary::fuzzing::readFontFileInput); }
TEST(ReaderCorpus, ImageInputs) { readCorpus("image", tessary::fuzzing::readImageInput); }
TEST(ReaderCorpus, ProgramFileInputs) { readCorpus("program_file", tessary::fuzzing::readProgramInput); }
TEST(ReaderCorpus, DataFileInputs) { readCorpus("data_file", tessary::fuzzing::readDataFileInput); }

// A fuzz target's corpus that no test reads again would let its crashes come back unseen.
TEST(ReaderCorpus, EveryCorpusFolderIsReadAgain) {
    const std::set<std::string> replayed = {"data_file", "font_file", "image",  "max3ds_reader",
                                            "mesh_file", "obj_reader", "program_file", "script"};
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(TEST_SOURCE_DIR) / "../fuzz/corpus"))
        EXPECT_TRUE(replayed.contains(entry.path().filename().string())) << entry.path() << " is read by no corpus test";
}
