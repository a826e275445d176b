// The engine clock and the lock-step gate. Any thread reads the clock; only the main thread
// changes its mode or steps it. The gate's counters change under its mutex only.
#include "core/clock.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "platform/platform.h"

namespace tessary::clock {

namespace {

// Wall-clock mode: the platform tick at program start, less the start offset.
std::atomic<uint32_t> wallOrigin{platform::tick()};
std::atomic<uint32_t> startOffset{0};

// Virtual mode: frames rendered and the step per frame.
std::atomic<bool> virtualClock{false};
std::atomic<double> stepMs{0};
std::atomic<uint64_t> framesStepped{0};

// The lock-step gate. Never destroyed: a script thread of an ending process may still wait
// on it while static destructors run.
struct Gate {
    std::mutex mutex;
    std::condition_variable scriptsGo;    // script threads wait here for the next frame
    std::condition_variable scriptsStop;  // the frame loop waits here for them to block
    int32_t taking = 0;                   // script threads in the lock step
    int32_t blocked = 0;                  // of them, waiting for the current round to end
    int32_t awaiting = 0;                 // of those, waiting for the ring rather than for time
    uint64_t round = 0;                   // one more for every frame stepped or release
};
Gate &gate() {
    static Gate *const shared = new Gate;
    return *shared;
}

// Ends the current round: every script thread blocked in it goes on. Gate mutex held.
void endRound(Gate &g) {
    g.round += 1;
    g.blocked = 0;
    g.awaiting = 0;
    g.scriptsGo.notify_all();
}

}  // namespace

double nowExact() {
    const double start = startOffset.load(std::memory_order_relaxed);
    if (virtualClock.load(std::memory_order_acquire))
        return start + static_cast<double>(framesStepped.load(std::memory_order_acquire)) *
                           stepMs.load(std::memory_order_relaxed);
    return start + static_cast<double>(platform::tick() - wallOrigin.load(std::memory_order_relaxed));
}

uint32_t now() {
    return static_cast<uint32_t>(static_cast<uint64_t>(std::floor(nowExact())));
}

void useFixedStep(double step) {
    stepMs.store(step, std::memory_order_relaxed);
    framesStepped.store(0, std::memory_order_relaxed);
    virtualClock.store(true, std::memory_order_release);
}

void useWallClock() {
    wallOrigin.store(platform::tick(), std::memory_order_relaxed);
    virtualClock.store(false, std::memory_order_release);
}

bool fixedStep() { return virtualClock.load(std::memory_order_acquire); }

void advanceFrame() {
    if (!fixedStep()) return;
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    framesStepped.fetch_add(1, std::memory_order_acq_rel);
    endRound(g);
}

void startAt(uint32_t startTick) { startOffset.store(startTick, std::memory_order_relaxed); }

void joinLockStep() {
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    g.taking += 1;
}

void leaveLockStep() {
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    g.taking -= 1;
    g.scriptsStop.notify_all();
}

namespace {

// Blocks the calling script thread until the current round ends; awaiting: it waits for the
// ring, not for time.
void blockForRound(bool awaiting) {
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    const uint64_t round = g.round;
    g.blocked += 1;
    if (awaiting) g.awaiting += 1;
    g.scriptsStop.notify_all();
    // Whoever ends the round also takes this thread off the blocked count, so that the frame
    // loop never counts it blocked once it may run.
    g.scriptsGo.wait(lock, [&] { return g.round != round; });
}

}  // namespace

void waitForFrame() { blockForRound(false); }

void waitForService() { blockForRound(true); }

bool scriptsAwaitService() {
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    return g.awaiting > 0;
}

void waitForScripts() {
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    g.scriptsStop.wait(lock, [&] { return g.blocked >= g.taking; });
}

void releaseScripts() {
    Gate &g = gate();
    const std::lock_guard lock(g.mutex);
    endRound(g);
}

}  // namespace tessary::clock
