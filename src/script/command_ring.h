// The command ring: 100 slots that carry scene commands from the script thread to the main
// thread without a lock. Each slot's kind byte says who owns it: 99 free (script thread),
// anything else a pending command (main thread). The script thread writes the slot's fields
// and then the kind (release); the main thread reads the kind (acquire), then the fields,
// writes the result and hands the slot back with kind 99 (release).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace tessary {

constexpr uint8_t commandDone = 99;  // the character 'c': the slot is free, or done
constexpr int32_t commandRingSize = 100;
constexpr int32_t commandNameSize = 23;  // 22 characters and the NUL

struct CommandSlot {
    std::atomic<uint8_t> kind{commandDone};  // pending: command kind 0..16, 50..53; else 99
    char name[commandNameSize] = {};         // NUL-terminated command name
    float args[5] = {};                      // arguments 1..5; argument 1 holds the result when done
    int32_t line = 0;                        // the statement's script line, for messages
};

struct CommandRing {
    std::array<CommandSlot, commandRingSize> slots;
    int32_t writePosition = 0;  // next slot to post into; script thread only
    int32_t readPosition = 0;   // next slot to execute; main thread only
    bool lockStep = false;      // the script side waits frame by frame (fixed step); set before it starts
};

// Both positions 0, every slot done. Only while no thread posts or polls.
void resetRing(CommandRing &ring);

// Script thread. Copies command (its kind, name, arguments and line) into the next slot, waiting in
// steps of 10 ms (in lock step: frame by frame) while that slot is still pending. With wait,
// also waits until the main thread has executed it and returns its result, else 0. Gives up,
// returning 0, once `running` is clear.
int32_t postCommand(CommandRing &ring, const CommandSlot &command, bool wait, const std::atomic<bool> &running);

// Main thread. The command at the read position when one is pending, else null.
CommandSlot *pendingCommand(CommandRing &ring);
// Main thread. Stores result in the pending command's argument 1, hands the slot back and
// moves to the next slot.
void completeCommand(CommandRing &ring, int32_t result);

}  // namespace tessary
