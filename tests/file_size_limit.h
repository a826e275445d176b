// A limit on the size of every file the process writes, while it lives: a write past it fails
// as on a full disk (the signal it would raise is ignored meanwhile). For the tests of files
// written whole or not at all.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tessary::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = bytes;
        previous = std::signal(SIGXFSZ, SIG_IGN);
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool set = false;  // the limit is in force

private:
    struct rlimit saved {};
    void (*previous)(int) = SIG_DFL;
};

}  // namespace tessary::testing
