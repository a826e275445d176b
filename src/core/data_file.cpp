// Data-folder file access: regular files only, opened without blocking, sizes bounded.
// Any thread.
#include "core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessary {

namespace {

// An open descriptor of path when it is a regular file of at most limit bytes, its size in
// size; -1 otherwise (reported unless missing). The stat before opening keeps devices and
// FIFOs from being opened at all; the fstat checks what was opened, in case the name changed.
int openRegular(const std::string &path, size_t limit, size_t &size) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) reportFileProblem(path, std::strerror(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reportFileProblem(path, "not a regular file, not read");
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reportFileProblem(path, std::strerror(errno));
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reportFileProblem(path, "not a regular file, not read");
    } else if (static_cast<uint64_t>(info.st_size) > limit) {
        reportFileProblem(path, "larger than " + std::to_string(limit >> 20) + " MiB, not read");
    } else {
        size = static_cast<size_t>(info.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

bool isDataFile(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FILE *openDataFile(const std::string &path, size_t limit) {
    size_t size = 0;
    const int fd = openRegular(path, limit, size);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool readDataFile(const std::string &path, size_t limit, std::vector<uint8_t> &bytes) {
    bytes.clear();
    size_t size = 0;
    const int fd = openRegular(path, limit, size);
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

void reportFileProblem(const std::string &path, const std::string &what) {
    std::fprintf(stderr, "tessary: %s: %s\n", path.c_str(), what.c_str());
}

}  // namespace tessary
