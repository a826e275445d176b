// What the engine's benchmarks share: the engine started in-process on a data folder,
// commands sent as the command ring would send them, and one idle pass of the frame loop.
#pragma once

#include <cstdint>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"

namespace engine_bench {

// Starts the engine in batch mode on the data folder; null when no window can be made.
inline tessary::Engine *start(const char *dataFolder) {
    tessary::RunOptions options;
    options.batch = true;
    options.dataFolder = dataFolder;
    return tessary::startup(options) ? tessary::engine : nullptr;
}

inline int32_t command(tessary::Engine &e, uint8_t kind, const char *name, float a0 = 0, float a1 = 0, float a2 = 0,
                       float a3 = 0) {
    const float args[5] = {a0, a1, a2, a3, 0};
    int32_t result = 0;
    tessary::dispatch(e, kind, name, args, result);
    return result;
}

// One frame of the loop: the updates, the scene and the swap.
inline void frame(tessary::Engine &e) {
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    if (tessary::prepareFrame(e)) {
        tessary::drawScene(e);
        tessary::finishFrame(e);
    }
}

}  // namespace engine_bench
