// The command ring's two sides: posting (script thread) and taking and completing commands
// (main thread). No lock: ownership passes through each slot's kind byte.
#include "script/command_ring.h"

#include <cstring>

#include "core/clock.h"
#include "core/types.h"
#include "platform/platform.h"

namespace tessary {

namespace {

constexpr uint32_t waitStep = 10;  // milliseconds between looks at a slot

// Waits until the slot is done; false when running was cleared first. In lock step the main
// thread completes slots only while this thread is blocked, so it looks again once the main
// thread has served the ring: within the frame, or at the next one.
bool waitUntilDone(const CommandRing &ring, const CommandSlot &slot, const std::atomic<bool> &running) {
    while (slot.kind.load(std::memory_order_acquire) != commandDone) {
        if (!running.load(std::memory_order_relaxed)) return false;
        if (ring.lockStep)
            clock::waitForService();
        else
            platform::sleep(waitStep);
    }
    return true;
}

int32_t nextPosition(int32_t position) { return position + 1 == commandRingSize ? 0 : position + 1; }

}  // namespace

void resetRing(CommandRing &ring) {
    ring.writePosition = 0;
    ring.readPosition = 0;
    for (CommandSlot &slot : ring.slots) slot.kind.store(commandDone, std::memory_order_relaxed);
}

int32_t postCommand(CommandRing &ring, const CommandSlot &command, bool wait, const std::atomic<bool> &running) {
    CommandSlot &slot = ring.slots[ring.writePosition];
    if (!waitUntilDone(ring, slot, running)) return 0;
    std::memcpy(slot.name, command.name, sizeof slot.name);
    std::memcpy(slot.args, command.args, sizeof slot.args);
    slot.line = command.line;
    // The name and arguments must be visible before the main thread sees the slot pending.
    slot.kind.store(command.kind.load(std::memory_order_relaxed), std::memory_order_release);
    int32_t result = 0;
    if (wait) {
        if (!waitUntilDone(ring, slot, running)) return 0;
        result = truncateToInt(slot.args[0]);
    }
    ring.writePosition = nextPosition(ring.writePosition);
    return result;
}

CommandSlot *pendingCommand(CommandRing &ring) {
    CommandSlot &slot = ring.slots[ring.readPosition];
    // Acquire: the fields the script thread wrote before the kind are visible from here on.
    return slot.kind.load(std::memory_order_acquire) == commandDone ? nullptr : &slot;
}

void completeCommand(CommandRing &ring, int32_t result) {
    CommandSlot &slot = ring.slots[ring.readPosition];
    slot.args[0] = static_cast<float>(result);
    // The result must be visible before the script thread sees the slot done.
    slot.kind.store(commandDone, std::memory_order_release);
    ring.readPosition = nextPosition(ring.readPosition);
}

}  // namespace tessary
