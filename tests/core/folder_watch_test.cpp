// The folder watch under --watch: what it reports of files written and renamed into the
// data folder, without blocking when nothing changed, and the record of the files read.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/data_file.h"
#include "platform/folder_watch.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;

// The first two tests drive the platform's folder watch with real file operations in a temporary
// folder, and the third checks the separate record of which files were read. A watch is opened
// with watchFolder, polled with takeChangedNames and ended with closeWatch.
TEST(FolderWatch, ReportsFilesWrittenAndRenamedInAndNothingElse) {
    TempFolder folder;
    std::string why;
    platform::FolderWatch *watch = platform::watchFolder(folder.path(), why);
    ASSERT_NE(watch, nullptr) << why;
    std::vector<std::string> names;
    platform::takeChangedNames(watch, names);
    EXPECT_TRUE(names.empty()) << "nothing changed: returns at once";

    folder.write("script.txt", "x = 1;\n");
    folder.write(".script.txt.tmp", "x = 2;\n");
    std::filesystem::rename(folder.path() + ".script.txt.tmp", folder.path() + "script.txt");
    std::filesystem::create_directory(folder.path() + "sub");
    platform::takeChangedNames(watch, names);
    // Names come in the order of the events, with repeats kept. The rename adds only the new name,
    // and the new folder adds nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"script.txt", ".script.txt.tmp", "script.txt"}));
    platform::closeWatch(watch);
}

TEST(FolderWatch, AMissingFolderCannotBeWatched) {
    std::string why;
    EXPECT_EQ(platform::watchFolder("/nonexistent/tessary-watch/", why), nullptr);
    // The reason is the system's own text for a missing path.
    EXPECT_EQ(why, "No such file or directory");
}

TEST(FolderWatch, TheFilesReadAreRecordedFoundOrNot) {
    TempFolder folder;
    folder.write("mesh.obj", "v 0 0 0\n");
    // The record is shared by the whole process, so it is cleared first to keep reads made by
    // earlier tests out of the result.
    forgetFilesRead();
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(readDataFile(folder.path() + "mesh.obj", meshFileLimit, bytes));
    EXPECT_EQ(openDataFile(folder.path() + "later.png", imageFileLimit), nullptr);
    EXPECT_TRUE(fileWasRead(folder.path() + "mesh.obj"));
    EXPECT_TRUE(fileWasRead(folder.path() + "later.png")) << "tried and missing: a save that makes it counts";
    EXPECT_FALSE(fileWasRead(folder.path() + "notes.txt"));
    forgetFilesRead();
    EXPECT_FALSE(fileWasRead(folder.path() + "mesh.obj"));
}
