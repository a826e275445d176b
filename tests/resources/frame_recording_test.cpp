// The recording's writer without a window: numbered frames in order, replacing old ones inside
// its folder only, and a frame that cannot be written ending the recording.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <functional>
#include <fstream>

#include "core/engine.h"
#include "resources/frame_recording.h"
#include "resources/image.h"
#include "temp_folder.h"

using namespace tessary;
using namespace tessary::testing;
namespace fs = std::filesystem;

namespace {

// A 64 x 64 frame of one grey level.
Image frameOf(uint8_t grey) {
    Image image;
    image.width = image.height = 64;
    image.channels = 3;
    image.pixels.assign(64 * 64 * 3, grey);
    return image;
}

// Submits frames of grey 10, 20, 30, ... and closes; the close's message.
std::string record(const std::string &folder, int frames) {
    std::string message;
    std::unique_ptr<FrameRecording> recording = openRecording(folder, message);
    EXPECT_NE(recording, nullptr) << message;
    if (!recording) return message;
    for (int i = 1; i <= frames; ++i)
        if (!submitFrame(*recording, frameOf(uint8_t(10 * i)))) break;
    closeRecording(*recording, message);
    return message;
}

// record, with a watchdog: should the writer hang on what sits at blocker (a FIFO waiting for
// a reader), the test reads the FIFO empty after 10 s so that the recording can end.
std::string recordPast(const std::string &blocker, const std::string &folder, int frames) {
    auto recorded = std::async(std::launch::async, record, folder, frames);
    if (recorded.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "the recording hangs on " << blocker;
        const int fd = open(blocker.c_str(), O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        while (recorded.wait_for(std::chrono::milliseconds(1)) == std::future_status::timeout)
            if (fd >= 0) while (read(fd, buffer, sizeof buffer) > 0) {}
        if (fd >= 0) close(fd);
    }
    return recorded.get();
}

// The grey level of a recorded frame, or -1 when it cannot be read.
int greyOf(const std::string &folder, const char *name) {
    Engine engine;
    engine.dataFolder = folder;
    Image image;
    if (!readImage(engine, name, image)) return -1;
    return image.pixels[0];
}

}  // namespace

TEST(Recording, WritesNumberedFramesInOrderOverwritingOldOnes) {
    TempFolder folder;
    folder.write("frame000002.png", "an old frame");
    EXPECT_EQ(record(folder.path(), 12), "");
    for (int i = 1; i <= 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "frame%06d", i);
        EXPECT_EQ(greyOf(folder.path(), name), 10 * i) << name;
    }
    EXPECT_FALSE(fs::exists(folder.path() + "frame000013.png"));
}

TEST(Recording, AFrameThatCannotBeWrittenStopsTheRecording) {
    TempFolder outside;
    outside.write("precious", "kept");
    struct Row {
        const char *what;
        std::function<void(const std::string &)> prepare;  // makes frame 3 impossible to write
        const char *error;
    };
    const Row rows[] = {
        {"a folder in the way", [](const std::string &f) { fs::create_directory(f + "frame000003.png"); },
         "not a regular file, not replaced"},
        {"a link out of the folder is not followed",
         [&](const std::string &f) { fs::create_symlink(outside.path() + "precious", f + "frame000003.png"); },
         "a symbolic link, not written through"},
        {"a FIFO is not opened, which would wait for a reader",
         [](const std::string &f) { ASSERT_EQ(mkfifo((f + "frame000003.png").c_str(), 0600), 0); },
         "not a regular file, not replaced"},
    };
    for (const Row &row : rows) {
        TempFolder folder;
        row.prepare(folder.path());
        EXPECT_EQ(recordPast(folder.path() + "frame000003.png", folder.path(), 6),
                  "cannot write " + folder.path() + "frame000003.png: " + row.error)
            << row.what;
        EXPECT_EQ(greyOf(folder.path(), "frame000001"), 10) << row.what;
        EXPECT_EQ(greyOf(folder.path(), "frame000002"), 20) << row.what;
        for (const char *later : {"frame000004.png", "frame000005.png", "frame000006.png"})
            EXPECT_FALSE(fs::exists(folder.path() + later)) << row.what << ": " << later;
    }
    EXPECT_EQ(outside.read("precious"), "kept");
}

TEST(Recording, AnOldFrameIsReplacedNeverWrittenThrough) {
    // A hard link to a file outside the folder, under a frame's name.
    TempFolder folder, outside;
    outside.write("precious", "kept");
    fs::create_hard_link(outside.path() + "precious", folder.path() + "frame000002.png");
    EXPECT_EQ(record(folder.path(), 3), "");
    EXPECT_EQ(outside.read("precious"), "kept");
    EXPECT_EQ(fs::hard_link_count(outside.path() + "precious"), 1u);
    EXPECT_EQ(greyOf(folder.path(), "frame000002"), 20);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3)
        << "no temporary file left behind";
}

TEST(Recording, TheFolderIsMadeWhenMissingAndRefusedWhenItCannotBe) {
    TempFolder base;
    base.write("file", "");
    std::string message;
    EXPECT_TRUE(prepareRecordFolder(base.path() + "a/b", message)) << message;
    EXPECT_TRUE(fs::is_directory(base.path() + "a/b"));
    EXPECT_FALSE(prepareRecordFolder(base.path() + "file", message));
    EXPECT_EQ(message, "cannot create the folder '" + base.path() + "file': Not a directory");
    EXPECT_FALSE(prepareRecordFolder(base.path() + "file/sub", message));
    EXPECT_EQ(message, "cannot create the folder '" + base.path() + "file/sub': Not a directory");
}
