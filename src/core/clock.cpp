// The engine clock. Any thread reads it; only the main thread changes its mode or steps it.
#include "core/clock.h"

#include <atomic>
#include <cmath>

#include "platform/platform.h"

namespace tessary::clock {

namespace {

// Wall-clock mode: the platform tick at program start, less the start offset.
const uint32_t wallOrigin = platform::tick();
std::atomic<uint32_t> startOffset{0};

// Virtual mode: frames rendered and the step per frame.
std::atomic<bool> virtualClock{false};
std::atomic<double> stepMs{0};
std::atomic<uint64_t> framesStepped{0};

}  // namespace

double nowExact() {
    const double start = startOffset.load(std::memory_order_relaxed);
    if (virtualClock.load(std::memory_order_acquire))
        return start + static_cast<double>(framesStepped.load(std::memory_order_acquire)) *
                           stepMs.load(std::memory_order_relaxed);
    return start + static_cast<double>(platform::tick() - wallOrigin);
}

uint32_t now() {
    return static_cast<uint32_t>(static_cast<uint64_t>(std::floor(nowExact())));
}

void useFixedStep(double step) {
    stepMs.store(step, std::memory_order_relaxed);
    framesStepped.store(0, std::memory_order_relaxed);
    virtualClock.store(true, std::memory_order_release);
}

void useWallClock() { virtualClock.store(false, std::memory_order_release); }

bool fixedStep() { return virtualClock.load(std::memory_order_acquire); }

void advanceFrame() {
    if (fixedStep()) framesStepped.fetch_add(1, std::memory_order_acq_rel);
}

void startAt(uint32_t startTick) { startOffset.store(startTick, std::memory_order_relaxed); }

}  // namespace tessary::clock
