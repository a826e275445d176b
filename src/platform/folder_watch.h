// Watching a folder for files written or moved into it, through the kernel's inotify: no
// polling loop. The watch is read without blocking, so the frame loop can ask it every pass.
// Main thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FolderWatch;  // an open inotify watch of one folder

// Starts watching folder (ending in '/') for files closed after writing and files renamed
// into it; null, with the reason in why, when the watch cannot be made.
FolderWatch *watchFolder(const std::string &folder, std::string &why);
void closeWatch(FolderWatch *watch);
// Appends the names of the files changed since the last call (one per event: a name may
// repeat); returns at once when nothing changed.
void takeChangedNames(FolderWatch *watch, std::vector<std::string> &names);

}  // namespace platform
