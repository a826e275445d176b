// Files written as one batch: all of them take their places, or every path keeps its file.
#include "core/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

namespace {

std::vector<std::string> entries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::function<bool(FILE *)> writing(const std::string &text) {
    return [text](FILE *file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); };
}

}  // namespace

TEST(FileBatch, EveryFileTakesItsPlaceOrEveryPathKeepsItsOwn) {
    TempFolder folder;
    folder.write("a", "old a");
    folder.write("c", "old c");
    const auto stage = [&](FileBatch &batch) {
        for (const char *name : {"a", "b", "c"}) EXPECT_TRUE(stageDataFile(batch, folder.path() + name, writing(std::string("new ") + name)));
    };

    // c turns into a folder after the files were written: it cannot take its place, and a
    // and b, already in theirs, are undone.
    FileBatch batch;
    stage(batch);
    std::filesystem::remove(folder.path() + "c");
    std::filesystem::create_directories(folder.path() + "c/inside");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(commitDataFiles(batch));
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(folder.path() + "c: not written"), std::string::npos) << message;
    EXPECT_EQ(folder.read("a"), "old a");
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a", "c"})) << "b is gone, no file is left over";

    // Without the obstacle all three are written.
    std::filesystem::remove_all(folder.path() + "c");
    stage(batch);
    EXPECT_TRUE(commitDataFiles(batch));
    for (const char *name : {"a", "b", "c"}) EXPECT_EQ(folder.read(name), std::string("new ") + name);
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a", "b", "c"}));

    // A file that cannot be written fails the batch: nothing is replaced.
    stage(batch);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(stageDataFile(batch, folder.path(), writing("a folder")));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(commitDataFiles(batch));
    EXPECT_EQ(folder.read("a"), "new a");
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a", "b", "c"}));
}
