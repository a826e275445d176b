// Data-folder file access: regular files only, opened without blocking, sizes bounded.
// Any thread.
#include "core/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// A name for a new file beside path, in the folder's own, so that a rename cannot cross
// devices; another one for each attempt.
std::string nameBeside(const std::string &path, unsigned attempt) {
    static const auto seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." + std::to_string(getpid()) + "-" +
           std::to_string((seed + attempt) % 1000000);
}

void reportNotWritten(const std::string &path, int error, bool replacing) {
    reportFileProblem(path, std::string("not written (") + (error ? std::strerror(error) : "write failed") + ")" +
                                (replacing ? ", the old file is kept" : ""));
}

// A second name beside path for the file there, which keeps it until the batch is in place.
bool linkBeside(const std::string &path, std::string &name) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = nameBeside(path, attempt) + ".old";
        if (link(path.c_str(), name.c_str()) == 0) return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

// Renames every file to its path. A single file replaces the old one at once; of several,
// each old file keeps a second name until all are in place, and when one cannot take its
// place (reported) those already placed are undone.
bool placeFiles(const std::vector<StagedFile> &files) {
    const bool several = files.size() > 1;
    std::vector<std::string> olds(files.size());
    size_t placed = 0;
    int error = 0;
    for (; placed < files.size(); ++placed) {
        const StagedFile &file = files[placed];
        if ((several && file.replacing && !linkBeside(file.path, olds[placed])) ||
            rename(file.temporary.c_str(), file.path.c_str()) != 0) {
            error = errno;
            break;
        }
    }
    const bool complete = placed == files.size();
    for (size_t i = 0; i < files.size(); ++i) {
        if (!complete && i < placed) {
            const bool restored = olds[i].empty() ? unlink(files[i].path.c_str()) == 0
                                                  : rename(olds[i].c_str(), files[i].path.c_str()) == 0;
            if (!restored) reportFileProblem(files[i].path, std::string("old file not put back: ") + std::strerror(errno));
        } else if (!olds[i].empty()) {
            unlink(olds[i].c_str());
        }
    }
    if (!complete) reportNotWritten(files[placed].path, error, files[placed].replacing);
    return complete;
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

bool replaceDataFile(const std::string &path, const std::function<bool(FILE *)> &write) {
    FileBatch batch;
    stageDataFile(batch, path, write);
    return commitDataFiles(batch);
}

bool stageDataFile(FileBatch &batch, const std::string &path, const std::function<bool(FILE *)> &write) {
    struct stat old {};
    const bool replacing = lstat(path.c_str(), &old) == 0;
    const auto fail = [&](int error) {
        reportNotWritten(path, error, replacing);
        batch.failed = true;
        return false;
    };
    if (replacing && !S_ISREG(old.st_mode)) {
        reportFileProblem(path, S_ISLNK(old.st_mode) ? "a symbolic link, not written through"
                                                     : "not a regular file, not replaced");
        batch.failed = true;
        return false;
    }
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = nameBeside(path, attempt);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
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
    if (!written) {
        unlink(temporary.c_str());
        return fail(error);
    }
    batch.files.push_back({path, temporary, replacing});
    return true;
}

bool commitDataFiles(FileBatch &batch) {
    const bool placed = !batch.failed && placeFiles(batch.files);
    // The new files that did not take their places.
    if (!placed)
        for (const StagedFile &file : batch.files) unlink(file.temporary.c_str());
    batch.files.clear();
    batch.failed = false;
    return placed;
}

void reportFileProblem(const std::string &path, const std::string &what) {
    std::fprintf(stderr, "tessary: %s: %s\n", path.c_str(), what.c_str());
}

}  // namespace tessary
