// The growable table behind particle types and particle systems: a record's id is its slot,
// a new record takes the lowest empty slot or one slot added at the end, and the table never
// shrinks until it is freed whole. Records and the slot array come from the memory manager.
#pragma once
#include <cstdint>

#include "core/MemoryManager.h"

template <typename Record>
struct ParticleSlotTable {
    Record** slots = nullptr;
    int32_t length = 0;

    bool Exists(int64_t id) const { return id >= 0 && id < length && slots[id] != nullptr; }
    Record* Get(int64_t id) const { return Exists(id) ? slots[id] : nullptr; }
    // Runs the change on the record of an existing id; nothing for any other id.
    template <typename Change>
    void With(int64_t id, Change change) const {
        if (Record* record = Get(id)) change(*record);
    }

    // A new zero-filled record in the lowest empty slot; answers its id.
    int32_t Add() {
        int32_t id = 0;
        while (id < length && slots[id] != nullptr) ++id;
        if (id == length) {
            slots = static_cast<Record**>(MEM_REALLOC(slots, sizeof(Record*) * static_cast<size_t>(length + 1)));
            slots[length++] = nullptr;
        }
        slots[id] = static_cast<Record*>(MEM_ALLOC(sizeof(Record)));
        return id;
    }
    // Frees the record of an existing id and empties its slot.
    void Remove(int32_t id) {
        MEM_FREE(slots[id]);
        slots[id] = nullptr;
    }
    // Frees the slot array (the records must be gone) and makes the table empty.
    void FreeTable() {
        MEM_FREE(slots);
        slots = nullptr;
        length = 0;
    }
};
