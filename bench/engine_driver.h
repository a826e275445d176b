// Drives an engine in a benchmark: commands as the script would send them, and one idle pass
// of the frame loop.
#pragma once

#include <cstdint>

#include "core/dispatch.h"
#include "core/engine.h"
#include "core/frame_loop.h"
#include "core/gl.h"

inline int32_t command(tessary::Engine &e, uint8_t kind, const char *name, float a0 = 0, float a1 = 0, float a2 = 0,
                       float a3 = 0, float a4 = 0) {
    const float args[5] = {a0, a1, a2, a3, a4};
    int32_t result = 0;
    tessary::dispatch(e, kind, name, args, result);
    return result;
}

inline void frame(tessary::Engine &e) {
    glViewport(0, 0, e.windowWidth, e.windowHeight);
    if (tessary::prepareFrame(e)) {
        tessary::drawScene(e);
        tessary::finishFrame(e);
    }
}
