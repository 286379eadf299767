#include "core/TrackedBlocks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
namespace KW_LOCAL {

// Each shard is an open-addressing table of addresses with linear probing. A removed entry
// leaves a tombstone; the table is rebuilt when entries and tombstones fill half of it, at a
// size its entries fill at most a quarter of (so rebuilds stay rare whatever the pattern).
constexpr uintptr_t EMPTY = 0;
constexpr uintptr_t REMOVED = 1;
constexpr int SHARD_BITS = 6;
constexpr size_t FIRST_CAPACITY = 256;

struct Shard {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    uintptr_t* slots = nullptr;  // from the C heap (the memory manager cannot track its own table)
    size_t capacity = 0;         // a power of two
    size_t live = 0;
    size_t removed = 0;
};

// Constant-initialised: ready before any static initialiser allocates.
Shard g_Shards[1 << SHARD_BITS];

class ShardLock {
public:
    explicit ShardLock(Shard& shard) : m_Shard(shard) {
        while (m_Shard.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ShardLock() { m_Shard.busy.clear(std::memory_order_release); }
    ShardLock(const ShardLock&) = delete;
    ShardLock& operator=(const ShardLock&) = delete;

private:
    Shard& m_Shard;
};

// Blocks are 16-byte aligned; the mix spreads both low and high address bits over the hash.
uint64_t Hash(uintptr_t address) {
    uint64_t h = static_cast<uint64_t>(address) >> 4;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

Shard& ShardOf(uint64_t hash) { return g_Shards[hash >> (64 - SHARD_BITS)]; }

// The slot holding the address, or null.
uintptr_t* Find(Shard& shard, uintptr_t address, uint64_t hash) {
    if (shard.capacity == 0) return nullptr;
    const size_t mask = shard.capacity - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (shard.slots[i] == address) return &shard.slots[i];
        if (shard.slots[i] == EMPTY) return nullptr;
    }
}

void Place(uintptr_t* slots, size_t capacity, uintptr_t address) {
    const size_t mask = capacity - 1;
    size_t i = Hash(address) & mask;
    while (slots[i] > REMOVED) i = (i + 1) & mask;
    slots[i] = address;
}

void Rebuild(Shard& shard) {
    size_t capacity = shard.capacity ? shard.capacity : FIRST_CAPACITY;
    while ((shard.live + 1) * 4 > capacity) capacity *= 2;
    auto* slots = static_cast<uintptr_t*>(std::calloc(capacity, sizeof(uintptr_t)));
    if (slots == nullptr) std::abort();  // the heap is gone; nothing sensible is left to do
    for (size_t i = 0; i < shard.capacity; ++i)
        if (shard.slots[i] > REMOVED) Place(slots, capacity, shard.slots[i]);
    std::free(shard.slots);
    shard.slots = slots;
    shard.capacity = capacity;
    shard.removed = 0;
}

}  // namespace KW_LOCAL
}  // namespace

void TrackedBlocks_Add(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const uint64_t hash = Hash(address);
    Shard& shard = ShardOf(hash);
    ShardLock lock(shard);
    if ((shard.live + shard.removed + 1) * 2 > shard.capacity) Rebuild(shard);
    const size_t mask = shard.capacity - 1;
    size_t i = hash & mask;
    while (shard.slots[i] > REMOVED) i = (i + 1) & mask;
    if (shard.slots[i] == REMOVED) --shard.removed;
    shard.slots[i] = address;
    ++shard.live;
}

bool TrackedBlocks_Remove(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    const uint64_t hash = Hash(address);
    Shard& shard = ShardOf(hash);
    ShardLock lock(shard);
    uintptr_t* slot = Find(shard, address, hash);
    if (slot == nullptr) return false;
    *slot = REMOVED;
    --shard.live;
    ++shard.removed;
    return true;
}

bool TrackedBlocks_Contains(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (address <= REMOVED) return false;
    const uint64_t hash = Hash(address);
    Shard& shard = ShardOf(hash);
    ShardLock lock(shard);
    return Find(shard, address, hash) != nullptr;
}
