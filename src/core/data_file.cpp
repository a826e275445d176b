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

// A name ".NAME.<process>-<number>" for a new file beside NAME, in its own folder, so that a
// rename cannot cross devices; another one for each attempt.
std::string nameBeside(const std::string &name, unsigned attempt) {
    static const auto seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const size_t slash = name.rfind('/');
    return name.substr(0, slash + 1) + "." + name.substr(slash + 1) + "." + std::to_string(getpid()) + "-" +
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
        reportFileProblem(path, replaceRefusal(old.st_mode));
        batch.failed = true;
        return false;
    }
    std::string temporary;
    const int fd = createFileBeside(AT_FDCWD, path, 0666, temporary);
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

const char *replaceRefusal(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    return S_ISLNK(mode) ? "a symbolic link, not written through" : "not a regular file, not replaced";
}

int createFileBeside(int folder, const std::string &name, mode_t mode, std::string &temporary) {
    // O_EXCL never opens anything that exists, a link or a FIFO included.
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = nameBeside(name, attempt);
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
