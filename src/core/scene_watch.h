// --watch: the scene reloads in the same window when script.txt or a file the scene read is
// saved. A script with errors does not replace the running scene: its errors are printed on
// standard error and drawn over the scene until a save fixes them. Main thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform {
struct FolderWatch;
}

namespace tessary {

struct Engine;

struct SceneWatch {
    SceneWatch() = default;
    ~SceneWatch();
    SceneWatch(const SceneWatch &) = delete;
    SceneWatch &operator=(const SceneWatch &) = delete;

    platform::FolderWatch *folder = nullptr;  // the data folder's watch
    std::set<std::string> changed;    // files saved since the last load that the scene depends on
    int32_t lastChangeTick = 0;       // engine tick of the latest of those saves
    std::vector<std::string> errors;  // the refused script's lines as --check prints them
    int32_t loads = 0;                // scenes started, the first one included
};

// A burst of saves (an editor's temporary file and rename) ends when the folder has been quiet
// this long, in engine milliseconds; the scene then reloads once.
constexpr int32_t watchSettleMs = 30;

// Watches the data folder and starts the script as reloadScene does. Without a watch (the
// reason is said on standard error) the script starts as it does without --watch.
void startWatchedScene(Engine &engine);
// Every loop pass: takes the saves since the last pass and reloads once a burst has settled.
void serviceSceneWatch(Engine &engine);
// Checks script.txt as --check does; with errors keeps the running scene and shows them,
// otherwise ends the script, destroys every instance as "delete all" does, frees the
// textures whose files changed and starts the new script.
void reloadScene(Engine &engine);
// The refused script's errors over the bottom of the finished frame.
void drawWatchErrors(Engine &engine);

}  // namespace tessary
