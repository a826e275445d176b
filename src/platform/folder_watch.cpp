// Folder watch on inotify. Main thread.
#include "platform/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

struct FolderWatch {
    int fd;
};

FolderWatch *watchFolder(const std::string &folder, std::string &why) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    // A file is complete once closed after writing; editors that write a temporary file
    // and rename it over the old one complete it with the rename.
    if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        why = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    return new FolderWatch{fd};
}

void closeWatch(FolderWatch *watch) {
    if (!watch) return;
    close(watch->fd);
    delete watch;
}

void takeChangedNames(FolderWatch *watch, std::vector<std::string> &names) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(watch->fd, buffer, sizeof buffer);
        if (n <= 0) return;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0) names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace platform
