// The progress of a bake and its end on demand. A bake holds the frame loop until it ends, so
// it shows how far it is itself: a bar over the window with the share of sample views done
// (and, in batch mode, a line on standard error at every tenth), and between batches of views
// it looks at the window's messages and at the script's waiting commands, so that escape, the
// window's close button or a `scene stop` ends it.
// Main thread, GL context current.
#pragma once

#include <cstdint>

namespace tessary {

struct Engine;

struct BakeProgress {
    int64_t total = 0;           // sample views of the bake
    int32_t tenthPrinted = -1;   // on standard error
    bool cancelled = false;      // a request to end the bake came
    bool closeAfter = false;     // the window's close button, or a quit request, came meanwhile:
    bool quitAfter = false;      // they take effect when the bake has ended
    bool resizeAfter = false;    // the window changed its size meanwhile
    bool looked = false;         // the window and the ring were looked at
    uint32_t lookedAt = 0;       // when, on the platform's millisecond tick
    uint32_t shownAt = 0;        // when the bar was drawn last
};

// Says that `done` of the bake's views are done: on standard error at every tenth, on the
// bar at once and then every second. At once and then every 100 ms it takes the window's
// messages (escape ends the bake; closing the window or a quit request ends it and the
// program after it; a new window size waits for the end; other input is dropped) and looks
// for a `scene stop` waiting in the script's ring, which ends it too. True while the bake
// goes on.
bool continueBake(Engine &engine, BakeProgress &progress, int64_t done);
// After the bake: the close, quit or resize held back take effect.
void endBakeProgress(Engine &engine, const BakeProgress &progress);

// The bar: the window cleared to black, a grey frame of three fifths of its width at half its
// height, and its inside filled in white from the left by `share` (0..1); presented at once.
void drawBakeProgress(Engine &engine, double share);

}  // namespace tessary
