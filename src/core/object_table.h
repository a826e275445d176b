// The object table: 2004 owning slots divided into fixed class ranges.
// Main thread. Owns every scene instance; a class with a range keeps a count, one past
// its highest occupied slot, that bounds every loop over the class.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace tessary {

struct cObject;
struct cShadow;
struct cFlare;
struct cCSG;
struct cLight;
struct cWater;
struct cFluide;
struct cTexgfx;
struct cParticle;
struct cSkybox;
struct cBlur;
struct cGlow;
struct cBloom;
struct ScriptRunner;
struct cDeform;
struct cFramer;

// A class range: slots first .. first + capacity - 1 of the table. Script indices count
// from the start of the range.
template <typename T, int First, int Capacity>
struct SlotRange {
    static constexpr int first = First;
    static constexpr int capacity = Capacity;

    std::array<std::unique_ptr<T>, Capacity> slots;
    int32_t count = 0;  // one past the highest occupied slot

    // The instance at script index i, or null for an empty slot or an index outside the range.
    T *at(int i) const { return i >= 0 && i < Capacity ? slots[i].get() : nullptr; }

    // Places a new instance in the first empty slot; its index, or -1 when the range is full.
    template <typename... Args>
    int create(Args &&...args) {
        for (int i = 0; i < Capacity; ++i) {
            if (slots[i]) continue;
            slots[i] = std::make_unique<T>(std::forward<Args>(args)...);
            if (i >= count) count = i + 1;
            return i;
        }
        return -1;
    }

    // Frees slot i. The count drops to one past the highest occupied slot, and keeps its
    // value when no slot is occupied any more.
    void remove(int i) {
        if (i < 0 || i >= Capacity) return;
        slots[i].reset();
        for (int j = Capacity - 1; j >= 0; --j) {
            if (slots[j]) {
                count = j + 1;
                return;
            }
        }
    }
};

// A class with one instance in one slot.
template <typename T, int Slot>
struct SingleSlot {
    static constexpr int first = Slot;
    static constexpr int capacity = 1;
    std::unique_ptr<T> instance;

    // Places a new instance when the slot is empty; false, changing nothing, when one exists.
    template <typename... Args>
    bool create(Args &&...args) {
        if (instance) return false;
        instance = std::make_unique<T>(std::forward<Args>(args)...);
        return true;
    }
};

struct ObjectTable {
    SlotRange<cObject, 0, 199> objects;
    SlotRange<cShadow, 199, 199> shadows;
    SlotRange<cFlare, 398, 199> flares;
    SlotRange<cCSG, 597, 199> csgs;
    SlotRange<cLight, 796, 8> lights;
    SlotRange<cWater, 804, 199> waters;
    SlotRange<cFluide, 1003, 199> fluids;
    SlotRange<cTexgfx, 1202, 199> texgfx;
    SlotRange<cParticle, 1401, 199> particles;
    SingleSlot<cSkybox, 1600> skybox;
    SingleSlot<cBlur, 1601> blur;
    SingleSlot<cGlow, 1602> glow;
    SingleSlot<cBloom, 1603> bloom;
    SingleSlot<ScriptRunner, 1604> runner;
    // Slot 1605 stays empty.
    SlotRange<cDeform, 1606, 199> deformers;
    SlotRange<cFramer, 1805, 199> framers;

    static constexpr int slotCount = 2004;

    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable &) = delete;
    ObjectTable &operator=(const ObjectTable &) = delete;
};

static_assert(decltype(ObjectTable::framers)::first + decltype(ObjectTable::framers)::capacity ==
              ObjectTable::slotCount);

}  // namespace tessary
