#include "core/MemoryManager.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/Thread.h"
#include "core/TrackedBlocks.h"

namespace {
namespace KW_LOCAL {

// Bytes in use, in two shares: the game thread's changes (a load and a store by that thread
// alone, no bus lock) and every other thread's (atomic additions). Blocks freed on another
// thread than the one that made them move bytes from one share to the other; the sum is exact.
std::atomic<int64_t> g_GameThreadInUse{0};
std::atomic<int64_t> g_OtherThreadsInUse{0};

void CountInUse(int64_t change) {
    if (g_OnGameThread) {
        g_GameThreadInUse.store(g_GameThreadInUse.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
    } else {
        g_OtherThreadsInUse.fetch_add(change, std::memory_order_relaxed);
    }
}

void (*g_OutOfMemoryNotifier)() = nullptr;

// Worked out on the address: p may be any pointer, and nothing is read here.
MemoryBlockHeader* HeaderOf(const void* p) {
    return reinterpret_cast<MemoryBlockHeader*>(reinterpret_cast<uintptr_t>(p) - sizeof(MemoryBlockHeader));
}

// Whether p is a block made here and not freed yet. The address is looked up in the set of
// tracked blocks first: only then are the header's words read (they are inside the block).
// Nothing here makes aligned sub-blocks, so none is recognised.
bool IsTracked(const void* p) { return TrackedBlocks_Contains(HeaderOf(p)); }

bool GuardsIntact(const void* p) {
    const MemoryBlockHeader* h = HeaderOf(p);
    return h->guard1 == MEMORY_GUARD1 && h->guard2 == MEMORY_GUARD2;
}

// Shows the message box (unless headless), writes the report line and ends the process.
[[noreturn]] void ReportOutOfMemory(const char* line) {
    if (!g_RunHeadless && g_OutOfMemoryNotifier) g_OutOfMemoryNotifier();
    std::fputs(line, stdout);
    std::fflush(stdout);
    Process_Exit(-1);
}

// The heap's failure under plain object creation: the handler is not told the size asked for,
// so the report names none.
void OnNewHandlerFailure() { ReportOutOfMemory("Out of Memory allocating an unknown number of bytes\n"); }

struct MemoryManagerStartup {
    MemoryManagerStartup() {
        // Static initialisers run on the thread that starts the process: the game's.
        g_OnGameThread = true;
        std::set_new_handler(OnNewHandlerFailure);
        MemoryManager_Init();
    }
    ~MemoryManagerStartup() { MemoryManager_Term(); }
};
// Runs before the runner's other globals that allocate (this object file links first into
// every program through MemoryManager_Alloc).
MemoryManagerStartup g_MemoryManagerStartup __attribute__((init_priority(101)));

}  // namespace KW_LOCAL
}  // namespace

void MemoryManager_SetOutOfMemoryNotifier(void (*notifier)()) { KW_LOCAL::g_OutOfMemoryNotifier = notifier; }
bool MemoryManager_HasOutOfMemoryNotifier() { return KW_LOCAL::g_OutOfMemoryNotifier != nullptr; }

void MemoryManager_OutOfMemory(uint64_t requested) {
    // Unsigned: a request beyond the signed range is named as asked, not as a negative number.
    char line[80];
    std::snprintf(line, sizeof line, "Out of Memory allocating %llu bytes\n",
                  static_cast<unsigned long long>(requested));
    KW_LOCAL::ReportOutOfMemory(line);
}

void* MemoryManager_Alloc(size_t size, const char* file, int line, bool clear) {
    using namespace KW_LOCAL;
    (void)file;
    (void)line;
    if (size == 0) return nullptr;
    // The header keeps a 32-bit size: a larger request cannot be tracked.
    if (size > 0xFFFFFFFFull - sizeof(MemoryBlockHeader)) MemoryManager_OutOfMemory(size);
    auto* h = static_cast<MemoryBlockHeader*>(std::malloc(size + sizeof(MemoryBlockHeader)));
    if (!h) MemoryManager_OutOfMemory(size);
    h->size = static_cast<uint32_t>(size);
    h->guard1 = MEMORY_GUARD1;
    h->guard2 = MEMORY_GUARD2;
    h->alignWord = 0;
    TrackedBlocks_Add(h);
    CountInUse(static_cast<int64_t>(size));
    void* p = h + 1;
    if (clear) std::memset(p, 0, size);
    return p;
}

void MemoryManager_Free(void* p) {
    if (!p) return;
    MemoryBlockHeader* h = KW_LOCAL::HeaderOf(p);
    // A tracked block is returned whole even when its guards were overwritten.
    if (TrackedBlocks_Remove(h)) {
        KW_LOCAL::CountInUse(-static_cast<int64_t>(h->size));
        h->guard1 = 0;
        h->guard2 = 0;
        std::free(h);
        return;
    }
    // Not ours: a block that other code took straight from the C heap.
    std::free(p);
}

bool MemoryManager_IsAllocated(const void* p) {
    using namespace KW_LOCAL;
    if (!p) return false;
    return IsTracked(p) && GuardsIntact(p);
}

void* MemoryManager_ReAlloc(void* p, size_t size, const char* file, int line) {
    using namespace KW_LOCAL;
    if (!p) return size == 0 ? nullptr : MemoryManager_Alloc(size, file, line, true);
    if (!IsTracked(p)) {
        std::fprintf(stderr, "MemoryManager_ReAlloc: %p is not a tracked block (%s:%d)\n", p, file ? file : "?", line);
        std::fflush(stderr);
        std::abort();
    }
    uint32_t oldSize = HeaderOf(p)->size;
    if (oldSize >= size) return p;
    void* grown = MemoryManager_Alloc(size, file, line, true);
    std::memcpy(grown, p, oldSize);
    MemoryManager_Free(p);
    return grown;
}

void* MemoryManager_ReAllocPtr(void** pp, size_t size, const char* file, int line) {
    *pp = MemoryManager_ReAlloc(*pp, size, file, line);
    return *pp;
}

int64_t MemoryManager_Total() {
    using namespace KW_LOCAL;
    return g_GameThreadInUse.load(std::memory_order_relaxed) + g_OtherThreadsInUse.load(std::memory_order_relaxed);
}

void MemoryManager_DumpTotal() {
    int64_t total = MemoryManager_Total();
    g_pMainConsole->Output("Total memory used = %lld(0x%08llx) bytes\n", static_cast<long long>(total),
                           static_cast<unsigned long long>(total));
}

void MemoryManager_Init() {}
void MemoryManager_Term() {}
void MemoryManager_NoOp() {}
