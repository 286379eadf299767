#include "core/TrackedBlocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/Thread.h"

namespace {
namespace KW_LOCAL {

// --- the game thread's bitmap ----------------------------------------------------------------
// The blocks the game thread makes are bits in a bitmap of addresses that only the game thread
// changes (a load and a store, never an atomic read-modify-write, so making and freeing a block
// there costs no bus lock). Every 16-byte-aligned address below 2^48 (where the heap hands out
// blocks) has one bit: bits 47..36 of the address pick a directory, bits 35..24 a leaf in it,
// bits 23..4 the bit in the leaf. A leaf covers 16 MB of addresses in 128 KB of bits;
// directories and leaves are made on first use (as zeroed pages of their own, which the system
// backs only where they are written: neither the memory manager nor the C heap counts this
// bookkeeping, and a heap that spreads its blocks wide costs pages, not heap bytes), published
// with a release store, and kept for the life of the process.
// Other threads read the words (atomically) but never write them.
constexpr int LEAF_BITS = 20;       // bits per leaf, as a power of two
constexpr int DIRECTORY_BITS = 12;  // leaves per directory
constexpr int TOP_BITS = 12;        // directories
constexpr int GRANULE_BITS = 4;     // addresses in the bitmap are multiples of 16
constexpr int MAPPED_BITS = GRANULE_BITS + LEAF_BITS + DIRECTORY_BITS + TOP_BITS;
static_assert(MAPPED_BITS == 48);

struct Leaf {
    std::atomic<uint64_t> words[(size_t{1} << LEAF_BITS) / 64];
};
struct Directory {
    std::atomic<Leaf*> leaves[size_t{1} << DIRECTORY_BITS];
};

// Constant-initialised: ready before any static initialiser allocates.
std::atomic<Directory*> g_Directories[size_t{1} << TOP_BITS];

bool InBitmap(uintptr_t address) {
    return (address & ((uintptr_t{1} << GRANULE_BITS) - 1)) == 0 && (address >> MAPPED_BITS) == 0;
}

// The child at `slot`; when there is none, a zeroed one made and published when `make` is set
// (the game thread alone makes them), else null.
template <typename T>
T* Child(std::atomic<T*>& slot, bool make) {
    T* child = slot.load(std::memory_order_acquire);
    if (child != nullptr || !make) return child;
    void* pages = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) std::abort();  // no memory is left; nothing sensible is left to do
    child = static_cast<T*>(pages);
    slot.store(child, std::memory_order_release);
    return child;
}

// The leaf holding the address's bit; null when it was never made and `make` is not set.
Leaf* LeafOf(uintptr_t address, bool make) {
    const uintptr_t granule = address >> GRANULE_BITS;
    Directory* directory = Child(g_Directories[granule >> (LEAF_BITS + DIRECTORY_BITS)], make);
    if (directory == nullptr) return nullptr;
    return Child(directory->leaves[(granule >> LEAF_BITS) & ((size_t{1} << DIRECTORY_BITS) - 1)], make);
}

// The word of the leaf holding the address's bit, and the bit.
std::atomic<uint64_t>& WordIn(Leaf& leaf, uintptr_t address, uint64_t* bit) {
    const size_t index = (address >> GRANULE_BITS) & ((size_t{1} << LEAF_BITS) - 1);
    *bit = uint64_t{1} << (index % 64);
    return leaf.words[index / 64];
}

bool InGameBitmap(uintptr_t address) {
    Leaf* leaf = InBitmap(address) ? LeafOf(address, false) : nullptr;
    uint64_t bit = 0;
    return leaf != nullptr && (WordIn(*leaf, address, &bit).load(std::memory_order_acquire) & bit) != 0;
}

// The leaves the game thread used last (only the game thread uses them), by the address bits
// above a leaf, one entry for each value of the lowest of those bits: blocks made one after
// another mostly lie in a few regions of the heap, and blocks freed and made again in others.
constexpr size_t CACHED_LEAVES = 8;
struct CachedLeaf {
    uintptr_t key;
    Leaf* leaf;  // null: none yet
};
CachedLeaf g_CachedLeaves[CACHED_LEAVES];

// The leaf of an address whose region is not among the cached ones, which it then replaces.
[[gnu::noinline]] Leaf* CacheLeafOf(uintptr_t address, bool make) {
    Leaf* leaf = LeafOf(address, make);
    const uintptr_t key = address >> (GRANULE_BITS + LEAF_BITS);
    if (leaf != nullptr) g_CachedLeaves[key % CACHED_LEAVES] = CachedLeaf{key, leaf};
    return leaf;
}

// The game thread's leaf holding the address's bit; null when it was never made and `make` is
// not set.
inline Leaf* GameLeafOf(uintptr_t address, bool make) {
    const uintptr_t key = address >> (GRANULE_BITS + LEAF_BITS);
    const CachedLeaf& cached = g_CachedLeaves[key % CACHED_LEAVES];
    if (cached.leaf != nullptr && cached.key == key) [[likely]]
        return cached.leaf;
    return CacheLeafOf(address, make);
}

// Game thread only: sets or clears the address's bit; false when it was already so.
inline bool ChangeGameBit(uintptr_t address, bool set) {
    Leaf* leaf = GameLeafOf(address, set);
    if (leaf == nullptr) return false;
    uint64_t bit = 0;
    std::atomic<uint64_t>& word = WordIn(*leaf, address, &bit);
    const uint64_t old = word.load(std::memory_order_relaxed);
    if (((old & bit) != 0) == set) return false;
    word.store(set ? old | bit : old & ~bit, std::memory_order_release);
    return true;
}

// --- sets of addresses behind locks --------------------------------------------------------
// A hash set split into shards, each behind its own small lock. Each shard is an
// open-addressing table with linear probing; a removed entry leaves a tombstone, and the table
// is rebuilt when entries and tombstones fill half of it, at a size its entries fill at most a
// quarter of (so rebuilds stay rare whatever the pattern). Constant-initialised.
constexpr uintptr_t EMPTY = 0;
constexpr uintptr_t REMOVED = 1;
constexpr int SHARD_BITS = 6;
constexpr size_t FIRST_CAPACITY = 256;

class ShardLock;

class AddressSet {
public:
    // False when the address was there already.
    bool Add(uintptr_t address);
    // False when the address was not there.
    bool Remove(uintptr_t address);
    bool Contains(uintptr_t address);
    // Calls visit with every address and empties the set.
    template <typename Visit>
    void TakeAll(Visit visit);

private:
    friend class ShardLock;
    struct Shard {
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
        uintptr_t* slots = nullptr;  // from the C heap
        size_t capacity = 0;         // a power of two
        size_t live = 0;
        size_t removed = 0;
    };
    static uint64_t Hash(uintptr_t address);
    static uintptr_t* Find(Shard& shard, uintptr_t address, uint64_t hash);
    static void Place(uintptr_t* slots, size_t capacity, uintptr_t address);
    static void Rebuild(Shard& shard);
    Shard& ShardOf(uint64_t hash) { return m_Shards[hash >> (64 - SHARD_BITS)]; }

    Shard m_Shards[1 << SHARD_BITS];
};

class ShardLock {
public:
    explicit ShardLock(AddressSet::Shard& shard) : m_Shard(shard) {
        while (m_Shard.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ShardLock() { m_Shard.busy.clear(std::memory_order_release); }
    ShardLock(const ShardLock&) = delete;
    ShardLock& operator=(const ShardLock&) = delete;

private:
    AddressSet::Shard& m_Shard;
};

// The mix spreads both low and high address bits over the hash.
uint64_t AddressSet::Hash(uintptr_t address) {
    uint64_t h = static_cast<uint64_t>(address);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The slot holding the address, or null.
uintptr_t* AddressSet::Find(Shard& shard, uintptr_t address, uint64_t hash) {
    if (shard.capacity == 0) return nullptr;
    const size_t mask = shard.capacity - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (shard.slots[i] == address) return &shard.slots[i];
        if (shard.slots[i] == EMPTY) return nullptr;
    }
}

void AddressSet::Place(uintptr_t* slots, size_t capacity, uintptr_t address) {
    const size_t mask = capacity - 1;
    size_t i = Hash(address) & mask;
    while (slots[i] > REMOVED) i = (i + 1) & mask;
    slots[i] = address;
}

void AddressSet::Rebuild(Shard& shard) {
    size_t capacity = shard.capacity ? shard.capacity : FIRST_CAPACITY;
    while ((shard.live + 1) * 4 > capacity) capacity *= 2;
    auto* slots = static_cast<uintptr_t*>(std::calloc(capacity, sizeof(uintptr_t)));
    if (slots == nullptr) std::abort();
    for (size_t i = 0; i < shard.capacity; ++i)
        if (shard.slots[i] > REMOVED) Place(slots, capacity, shard.slots[i]);
    std::free(shard.slots);
    shard.slots = slots;
    shard.capacity = capacity;
    shard.removed = 0;
}

bool AddressSet::Add(uintptr_t address) {
    const uint64_t hash = Hash(address);
    Shard& shard = ShardOf(hash);
    ShardLock lock(shard);
    if (Find(shard, address, hash) != nullptr) return false;
    if ((shard.live + shard.removed + 1) * 2 > shard.capacity) Rebuild(shard);
    const size_t mask = shard.capacity - 1;
    size_t i = hash & mask;
    while (shard.slots[i] > REMOVED) i = (i + 1) & mask;
    if (shard.slots[i] == REMOVED) --shard.removed;
    shard.slots[i] = address;
    ++shard.live;
    return true;
}

bool AddressSet::Remove(uintptr_t address) {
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

bool AddressSet::Contains(uintptr_t address) {
    const uint64_t hash = Hash(address);
    Shard& shard = ShardOf(hash);
    ShardLock lock(shard);
    return Find(shard, address, hash) != nullptr;
}

template <typename Visit>
void AddressSet::TakeAll(Visit visit) {
    for (Shard& shard : m_Shards) {
        ShardLock lock(shard);
        if (shard.live == 0) continue;
        for (size_t i = 0; i < shard.capacity; ++i)
            if (shard.slots[i] > REMOVED) visit(shard.slots[i]);
        std::memset(shard.slots, 0, shard.capacity * sizeof(uintptr_t));
        shard.live = 0;
        shard.removed = 0;
    }
}

// The blocks made on other threads, and those the game thread made at addresses its bitmap has
// no bit for.
AddressSet g_Shared;

// Blocks of the game thread's bitmap that another thread has freed: their bits are still set
// until the game thread clears them, at the start of its next operation here. Until then they
// are not tracked.
AddressSet g_FreedElsewhere;
std::atomic<int64_t> g_FreedElsewhereCount{0};

// Game thread only: clears the bits of the blocks freed elsewhere, which there are.
[[gnu::noinline]] void TakeFreedElsewhere() {
    int64_t taken = 0;
    g_FreedElsewhere.TakeAll([&taken](uintptr_t address) {
        ChangeGameBit(address, false);
        ++taken;
    });
    g_FreedElsewhereCount.fetch_sub(taken, std::memory_order_acq_rel);
}

// Game thread only: clears the bits of the blocks freed elsewhere. It runs before the game
// thread adds, removes or tests anything, so its bitmap then holds exactly its live blocks (a
// freed address the heap hands out again passes through here before its bit is set anew).
inline void ClearFreedElsewhere() {
    if (g_FreedElsewhereCount.load(std::memory_order_acquire) != 0) [[unlikely]]
        TakeFreedElsewhere();
}

// Whether a block of the game thread's bitmap is tracked, asked from another thread.
bool InGameBitmapAndNotFreed(uintptr_t address) {
    if (!InGameBitmap(address)) return false;
    return g_FreedElsewhereCount.load(std::memory_order_acquire) == 0 || !g_FreedElsewhere.Contains(address);
}

}  // namespace KW_LOCAL
}  // namespace

void TrackedBlocks_Add(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (g_OnGameThread && InBitmap(address)) {
        ClearFreedElsewhere();
        ChangeGameBit(address, true);
        return;
    }
    g_Shared.Add(address);
}

bool TrackedBlocks_Remove(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (address <= REMOVED) return false;
    if (g_OnGameThread) {
        ClearFreedElsewhere();
        return (InBitmap(address) && ChangeGameBit(address, false)) || g_Shared.Remove(address);
    }
    if (g_Shared.Remove(address)) return true;
    // A block of the game thread: marked freed here, its bit cleared by the game thread later.
    if (!InGameBitmap(address) || !g_FreedElsewhere.Add(address)) return false;
    g_FreedElsewhereCount.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool TrackedBlocks_Contains(const void* block) {
    using namespace KW_LOCAL;
    const auto address = reinterpret_cast<uintptr_t>(block);
    if (address <= REMOVED) return false;
    if (g_OnGameThread) {
        ClearFreedElsewhere();
        return InGameBitmap(address) || g_Shared.Contains(address);
    }
    return g_Shared.Contains(address) || InGameBitmapAndNotFreed(address);
}
