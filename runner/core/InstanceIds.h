// The instance map's index by id as the interpreter's quick paths read it: an open-addressed
// table of slots, one per id in the map, each holding the node a lookup of the id answers. The
// map keeps it (runner/core/GlobalTables.cpp); this header only reads it, inline, so that a read
// or store through an instance id finds the instance without a call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/CHash.h"

class CInstance;

struct InstanceIdSlot {
    CHashNode<CInstance>* node;  // null: a free slot
    int32_t id;
    int32_t count;  // the nodes the id has in the map
};

// Where the slots are: `mask` + 1 of them (a power of two), an id's first probe at the top bits
// of its product with the golden ratio, `shift` saying how many. Null slots: no id yet.
struct InstanceIdTable {
    const InstanceIdSlot* slots = nullptr;
    size_t mask = 0;
    int shift = 64;
};
extern InstanceIdTable g_InstanceIds;

// The first probe of an id in a table of 2^(64 - shift) slots.
inline size_t InstanceIdHome(int32_t id, int shift) {
    return static_cast<size_t>((static_cast<uint32_t>(id) * 0x9E3779B97F4A7C15ull) >> shift);
}

// The instance InstanceMap_Find answers for the id (the first made of those that share it), or
// null.
inline CInstance* InstanceMap_FindQuick(int32_t id) {
    const InstanceIdTable table = g_InstanceIds;
    if (id < 0 || !table.slots) return nullptr;
    for (size_t i = InstanceIdHome(id, table.shift);; i = (i + 1) & table.mask) {
        const InstanceIdSlot& slot = table.slots[i];
        if (!slot.node) return nullptr;
        if (slot.id == id) return slot.node->value;
    }
}
