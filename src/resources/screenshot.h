// Screenshots: the presented frame into the next free numbered PNG of the data folder.
// Main thread.
#pragma once

namespace tessary {

struct Engine;

// Writes "screen<n>.png" with the first n whose file does not exist. Returns true.
bool saveScreenshot(Engine &engine);

}  // namespace tessary
