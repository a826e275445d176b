// Wall and process CPU time of a stretch of frames, per frame. The CPU time counts every
// thread of the process, the software renderer's included: on a machine shared with other
// work it shows what the frames cost, while the wall time also holds the waits for a CPU.
#pragma once

#include <time.h>

#include <chrono>

namespace bench {

struct FrameTimes {
    double wall, cpu;  // milliseconds per frame
};

class FrameTimer {
public:
    FrameTimer() : wallStart(std::chrono::steady_clock::now()), cpuStart(cpuNow()) {}
    FrameTimes perFrame(int frames) const {
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        return {wall / frames, (cpuNow() - cpuStart) / frames};
    }

private:
    static double cpuNow() {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart;
};

}  // namespace bench
