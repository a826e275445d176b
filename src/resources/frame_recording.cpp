// Frame recording: folder set-up, the writer thread and the main thread's read-back.
#include "resources/frame_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "resources/png_writer.h"

namespace tessary {

namespace {

// zlib's fastest level on unfiltered rows: a frame must cost far less to write than to draw.
constexpr int compressionLevel = 1;
// Frames read back but not yet written, at most; the frame loop waits beyond.
constexpr size_t queueLimit = 3;

std::string errorText(const std::string &what, int error) { return what + ": " + std::strerror(error); }

// Writer thread: one frame into its file. The frame is written under a new name in the folder
// and renamed over the frame's name, so no existing file is ever written through (a hard link
// to a file elsewhere keeps that file's content), and only a regular file or a missing name
// is replaced: the name is looked at without opening it, which a FIFO would block. A frame
// that fails leaves no file behind.
bool writeFrame(FrameRecording &r, int32_t number, const Image &image, std::string &failure) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06d.png", number);
    const std::string path = (std::filesystem::path(r.folderName) / name).string();
    struct stat old {};
    const char *refusal = fstatat(r.folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0 ? replaceRefusal(old.st_mode) : nullptr;
    if (refusal) {
        failure = "cannot write " + path + ": " + refusal;
        return false;
    }
    std::string temporary;
    const int fd = createFileBeside(r.folder, name, 0644, temporary);
    if (fd < 0) {
        failure = errorText("cannot write " + path, errno);
        return false;
    }
    FILE *file = fdopen(fd, "wb");
    errno = 0;
    bool written = file && writePng(file, image, compressionLevel, PngRows::unfiltered);
    int error = errno;
    if ((file ? std::fclose(file) : close(fd)) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && renameat(r.folder, temporary.c_str(), r.folder, name) == 0) return true;
    if (written) error = errno;
    failure = errorText("cannot write " + path, error != 0 ? error : EIO);
    unlinkat(r.folder, temporary.c_str(), 0);
    return false;
}

// Writer thread: writes the queued frames in order until the recording closes; after a
// failure it only hands the buffers back.
void writeFrames(FrameRecording &r) {
    std::unique_lock lock(r.mutex);
    for (;;) {
        r.changed.wait(lock, [&] { return !r.queue.empty() || r.closing; });
        if (r.queue.empty()) return;
        auto [number, image] = std::move(r.queue.front());
        const bool failed = !r.failure.empty();
        lock.unlock();
        std::string failure;
        const auto start = std::chrono::steady_clock::now();
        const bool written = !failed && writeFrame(r, number, image, failure);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        lock.lock();
        r.queue.pop_front();
        if (written) {
            r.framesWritten += 1;
            r.writeMs += ms;
        } else if (!failed) {
            r.failure = failure;
        }
        r.spare.push_back(std::move(image));
        r.changed.notify_all();
    }
}

}  // namespace

bool prepareRecordFolder(const std::string &folder, std::string &message) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        message = "cannot create the folder '" + folder + "': " + error.message();
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        message = errorText("cannot write into the folder '" + folder + "'", errno);
        return false;
    }
    return true;
}

std::unique_ptr<FrameRecording> openRecording(const std::string &folder, std::string &message) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        message = errorText("cannot open the folder '" + folder + "'", errno);
        return nullptr;
    }
    auto recording = std::make_unique<FrameRecording>();
    recording->folder = fd;
    recording->folderName = folder;
    recording->writer = std::thread(writeFrames, std::ref(*recording));
    return recording;
}

Image frameBuffer(FrameRecording &r) {
    const std::lock_guard lock(r.mutex);
    if (r.spare.empty()) return Image{};
    Image image = std::move(r.spare.back());
    r.spare.pop_back();
    return image;
}

bool submitFrame(FrameRecording &r, Image frame) {
    std::unique_lock lock(r.mutex);
    r.changed.wait(lock, [&] { return r.queue.size() < queueLimit || !r.failure.empty(); });
    if (!r.failure.empty()) return false;
    r.framesTaken += 1;
    r.queue.emplace_back(r.framesTaken, std::move(frame));
    r.changed.notify_all();
    return true;
}

bool closeRecording(FrameRecording &r, std::string &message) {
    if (r.writer.joinable()) {
        {
            const std::lock_guard lock(r.mutex);
            r.closing = true;
            r.changed.notify_all();
        }
        r.writer.join();
    }
    if (r.folder >= 0) close(r.folder);
    r.folder = -1;
    message = r.failure;
    return r.failure.empty();
}

void recordFrame(Engine &e) {
    FrameRecording *recording = e.recording.get();
    if (!recording) return;
    const auto start = std::chrono::steady_clock::now();
    Image frame = frameBuffer(*recording);
    frame.width = e.windowWidth;
    frame.height = e.windowHeight;
    frame.channels = 3;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    // The presented frame, bottom row first as the PNG writer takes it.
    glReadBuffer(e.presentedFrameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    recording->readMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!submitFrame(*recording, std::move(frame))) stopRecording(e);
}

void stopRecording(Engine &e) {
    if (!e.recording) return;
    std::string message;
    if (!closeRecording(*e.recording, message)) std::fprintf(stderr, "tessary: %s; recording stopped\n", message.c_str());
    e.recording.reset();
}

}  // namespace tessary
