// Data-folder file access: regular files only, opened without blocking, sizes bounded.
// Any thread.
#include "core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

namespace tessary {

namespace {

// The paths read so far, for the scene watch; the script thread reads files too.
std::mutex filesReadLock;
std::set<std::string> filesRead;

void noteFileRead(const std::string &path) {
    const std::lock_guard<std::mutex> hold(filesReadLock);
    filesRead.insert(path);
}

// An open descriptor of path when it is a regular file of at most limit bytes, its size in
// size; -1 otherwise (the problem reported as "REASON, not read", or its reason stored in why
// when given, unless the file is missing). The stat before opening keeps devices and FIFOs
// from being opened at all; the fstat checks what was opened, in case the name changed.
int openRegular(const std::string &path, size_t limit, size_t &size, std::string *why) {
    const auto refuse = [&](const std::string &reason) {
        if (why) *why = reason;
        else reportFileProblem(path, reason + ", not read");
    };
    noteFileRead(path);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) refuse(std::strerror(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        refuse("not a regular file");
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refuse(std::strerror(errno));
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refuse("not a regular file");
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        refuse("larger than " + std::to_string(limit >> 20) + " MiB");
    } else {
        size = static_cast<size_t>(info.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

bool fileWasRead(const std::string &path) {
    const std::lock_guard<std::mutex> hold(filesReadLock);
    return filesRead.count(path) != 0;
}

void forgetFilesRead() {
    const std::lock_guard<std::mutex> hold(filesReadLock);
    filesRead.clear();
}

bool isDataFile(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool dataFileExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

FILE *openDataFile(const std::string &path, size_t limit, std::string *why) {
    size_t size = 0;
    const int fd = openRegular(path, limit, size, why);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool readDataFile(const std::string &path, size_t limit, std::vector<uint8_t> &bytes) {
    bytes.clear();
    size_t size = 0;
    const int fd = openRegular(path, limit, size, nullptr);
    if (fd < 0) return false;
    bytes.resize(size);
    size_t got = 0;
    bool failed = false;
    while (got < size) {
        const ssize_t n = read(fd, bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        failed = n < 0;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // A file that shrank since fstat keeps what it still had.
    bytes.resize(failed ? 0 : got);
    if (failed) reportFileProblem(path, "read error");
    return !failed;
}

bool replaceDataFile(const std::string &path, const std::function<bool(FILE *)> &write) {
    struct stat old {};
    const bool replacing = lstat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        reportFileProblem(path, replaceRefusal(old.st_mode));
        return false;
    }
    std::string temporary;
    const int fd = createFileBeside(AT_FDCWD, path, 0666, temporary);
    const auto fail = [&](int error) {
        reportFileProblem(path, std::string("not written (") + (error ? std::strerror(error) : "write failed") + ")" +
                                    (replacing ? ", the old file is kept" : ""));
        return false;
    };
    if (fd < 0) return fail(errno);
    if (replacing) fchmod(fd, old.st_mode & 07777);
    FILE *file = fdopen(fd, "wb");
    errno = 0;
    bool written = file && write(file) && std::fflush(file) == 0 && !std::ferror(file) && fsync(fd) == 0;
    int error = written ? 0 : errno;
    if ((file ? std::fclose(file) : close(fd)) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
    if (written) error = errno;
    unlink(temporary.c_str());
    return fail(error);
}

const char *replaceRefusal(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    return S_ISLNK(mode) ? "a symbolic link, not written through" : "not a regular file, not replaced";
}

int createFileBeside(int folder, const std::string &name, mode_t mode, std::string &temporary) {
    // In NAME's own folder, so that the rename cannot cross devices. O_EXCL never opens
    // anything that exists, a link or a FIFO included.
    const size_t slash = name.rfind('/');
    const std::string stem = name.substr(0, slash + 1) + "." + name.substr(slash + 1) + ".";
    const auto seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    int fd = -1;
    for (unsigned long attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = stem + std::to_string(getpid()) + "-" + std::to_string((seed + attempt) % 1000000);
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}
namespace {

// The gathering of this thread's file problems, when one is on.
struct Gathering {
    bool on = false;
    std::string problems;
};
thread_local Gathering gathering;

// The name a gathered problem goes by: the file's name, without its folder.
std::string fileName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

void reportFileProblem(const std::string &path, const std::string &what) {
    if (!gathering.on) {
        std::fprintf(stderr, "tessary: %s: %s\n", path.c_str(), what.c_str());
        return;
    }
    if (!gathering.problems.empty()) gathering.problems += "; ";
    gathering.problems += fileName(path) + ": " + what;
}

void reportFileFailure(const std::string &path, const std::string &what) {
    if (gathering.on && gathering.problems.find(fileName(path) + ": ") != std::string::npos) return;
    reportFileProblem(path, what);
}

void gatherFileProblems() { gathering = {true, {}}; }

bool gatheringFileProblems() { return gathering.on; }

std::string takeFileProblems() {
    std::string problems = std::move(gathering.problems);
    gathering = {};
    return problems;
}

}  // namespace tessary
