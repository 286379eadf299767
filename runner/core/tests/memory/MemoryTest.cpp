#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/Thread.h"
#include "core/TrackedBlocks.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

TEST(Memory, ZeroSizeAndNull) {
    EXPECT_EQ(MEM_ALLOC(0), nullptr);
    MEM_FREE(nullptr);
    EXPECT_FALSE(MemoryManager_IsAllocated(nullptr));
    EXPECT_EQ(MEM_REALLOC(nullptr, 0), nullptr);
}

TEST(Memory, HeaderAndTotals) {
    int64_t before = MemoryManager_Total();
    void* p = MEM_ALLOC(10);
    const auto* h = reinterpret_cast<const MemoryBlockHeader*>(static_cast<uint8_t*>(p) - 16);
    EXPECT_EQ(h->size, 10u);
    EXPECT_EQ(h->guard1, 0xdeadc0deu);
    EXPECT_EQ(h->guard2, 0xbaadb00bu);
    EXPECT_EQ(h->alignWord, 0);
    EXPECT_EQ(MemoryManager_Total() - before, 10);
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    MEM_FREE(p);
    EXPECT_EQ(MemoryManager_Total(), before);
}

TEST(Memory, GrowKeepsContentAndClearsTail) {
    auto* p = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(10));
    std::memset(p, 0xAB, 10);
    int64_t before = MemoryManager_Total();
    auto* q = static_cast<uint8_t*>(MEM_REALLOC(p, 20));
    EXPECT_EQ(MemoryManager_Total() - before, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i], 0xAB);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(q[i], 0);
    // Never shrinks: smaller sizes and 0 give the same block.
    EXPECT_EQ(MEM_REALLOC(q, 5), q);
    EXPECT_EQ(MEM_REALLOC(q, 0), q);
    EXPECT_EQ(MemoryManager_Total() - before, 10);
    void* r = q;
    EXPECT_EQ(MemoryManager_ReAllocPtr(&r, 40, __FILE__, __LINE__), r);
    EXPECT_NE(r, static_cast<void*>(q));
    MEM_FREE(r);
}

TEST(Memory, RecognisesOnlyGuardedBlocks) {
    void* c = std::malloc(64);
    std::memset(c, 0, 64);
    EXPECT_FALSE(MemoryManager_IsAllocated(static_cast<uint8_t*>(c) + 16));
    MEM_FREE(c);  // not ours: handed to the C heap
    auto* p = static_cast<uint32_t*>(MEM_ALLOC(8));
    p[-3] = 0;  // overwrite the first guard
    EXPECT_FALSE(MemoryManager_IsAllocated(p));
    p[-3] = MEMORY_GUARD1;
    EXPECT_TRUE(MemoryManager_IsAllocated(p));
    MEM_FREE(p);
}

// A foreign block too small to have anything in front of it that is ours (AddressSanitizer
// reports any read outside it), and a tracked block whose guards were overwritten: not
// recognised, yet freed whole and uncounted.
TEST(Memory, ForeignAndDamagedBlocksAreToldApartWithoutReadingOutsideThem) {
    void* small = std::calloc(1, 4);
    EXPECT_FALSE(MemoryManager_IsAllocated(small));
    MEM_FREE(small);
    const int64_t before = MemoryManager_Total();
    auto* p = static_cast<uint32_t*>(MEM_ALLOC(24));
    p[-3] = 0;
    p[-2] = 0;
    EXPECT_FALSE(MemoryManager_IsAllocated(p));
    MEM_FREE(p);
    EXPECT_EQ(MemoryManager_Total(), before);
}

// Worker threads allocate and free at the same time; every block stays recognised while it
// lives and the total comes back.
TEST(Memory, ThreadsAllocateAndFreeTogether) {
    const int64_t before = MemoryManager_Total();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong, t] {
            std::vector<void*> blocks;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 500; ++i) blocks.push_back(MEM_ALLOC(8 + (i + t) % 64));
                for (void* b : blocks)
                    if (!MemoryManager_IsAllocated(b)) ++wrong;
                for (void* b : blocks) MEM_FREE(b);
                blocks.clear();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(MemoryManager_Total(), before);
}

// The set of tracked blocks answers for exactly the addresses added and not yet removed,
// whatever their alignment or size, including neighbours that share a word of its bookkeeping.
// The addresses are never read, so none of them needs to be real memory.
TEST(TrackedBlocksSet, AnswersForExactlyTheAddressesAddedAndNotRemoved) {
    struct Case {
        const char* what;
        uintptr_t address;
    };
    const uintptr_t base = uintptr_t{0x5a5a} << 28;  // far from where the heap puts blocks
    const Case cases[] = {
        {"16-byte aligned", base},
        {"its neighbour in the same word", base + 16},
        {"the last address of that word", base + 63 * 16},
        {"the first of the next word", base + 64 * 16},
        {"8-byte aligned", base + 8},
        {"odd", base + 0x41},
        {"across a 16 MB boundary", base + (uintptr_t{1} << 24)},
        // Regions 8 and 16 leaves of 16 MB above the first take turns with it where the game
        // thread remembers the leaves it used last.
        {"8 leaves above", base + (uintptr_t{8} << 24)},
        {"16 leaves above", base + (uintptr_t{16} << 24) + 48},
        {"across a 64 GB boundary", base + (uintptr_t{1} << 36)},
        {"above 2^48", (uintptr_t{1} << 48) + 32},
        {"at the top of the address range", UINTPTR_MAX - 15},
    };
    auto block = [](uintptr_t address) { return reinterpret_cast<const void*>(address); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(TrackedBlocks_Contains(block(c.address)));
        EXPECT_FALSE(TrackedBlocks_Remove(block(c.address)));
    }
    std::set<uintptr_t> added;
    for (const Case& c : cases) {
        TrackedBlocks_Add(block(c.address));
        added.insert(c.address);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(TrackedBlocks_Contains(block(c.address)));
        // The addresses around it are in the set only when they are cases too.
        for (uintptr_t near : {c.address - 16, c.address - 1, c.address + 1, c.address + 32})
            EXPECT_EQ(TrackedBlocks_Contains(block(near)), added.count(near) == 1) << near - c.address;
    }
    // Removing one leaves the others; a second removal finds nothing.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(TrackedBlocks_Remove(block(cases[i].address)));
        EXPECT_FALSE(TrackedBlocks_Contains(block(cases[i].address)));
        EXPECT_FALSE(TrackedBlocks_Remove(block(cases[i].address)));
        for (size_t j = i + 1; j < std::size(cases); ++j)
            EXPECT_TRUE(TrackedBlocks_Contains(block(cases[j].address))) << cases[j].what;
    }
}

// Threads add and remove addresses that interleave within the same words at once: no thread's
// change may undo another's.
TEST(TrackedBlocksSet, ThreadsChangingNeighboursKeepEachOthersAddresses) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 4096;
    const uintptr_t base = uintptr_t{0x3c3c} << 28;
    auto address = [base](int thread, int i) {
        return reinterpret_cast<const void*>(base + (static_cast<uintptr_t>(i) * kThreads + thread) * 16);
    };
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < kPerThread; ++i) TrackedBlocks_Add(address(t, i));
                for (int i = 0; i < kPerThread; ++i)
                    if (!TrackedBlocks_Contains(address(t, i))) ++wrong;
                // Every other one goes; the rest must stay through the neighbours' changes.
                for (int i = 0; i < kPerThread; i += 2)
                    if (!TrackedBlocks_Remove(address(t, i))) ++wrong;
                for (int i = 0; i < kPerThread; ++i)
                    if (TrackedBlocks_Contains(address(t, i)) != (i % 2 == 1)) ++wrong;
                for (int i = 1; i < kPerThread; i += 2)
                    if (!TrackedBlocks_Remove(address(t, i))) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i) ASSERT_FALSE(TrackedBlocks_Contains(address(t, i)));
}

// Runs fn on a thread of its own (not the game thread) and waits for it to end.
template <typename Fn>
void OnWorker(Fn fn) {
    std::thread(fn).join();
}

// A block may be made on the game thread or a worker, freed on either and asked about on
// either: every combination answers as one set would.
TEST(TrackedBlocksSet, BlocksMadeOnOneThreadAreKnownAndFreedOnAnother) {
    ASSERT_TRUE(g_OnGameThread) << "the tests' main thread starts the process";
    enum Where { GAME, WORKER };
    struct Case {
        Where adds, removes, asks;
    };
    const Case cases[] = {{GAME, GAME, WORKER},   {GAME, WORKER, GAME},   {GAME, WORKER, WORKER},
                          {WORKER, GAME, GAME},   {WORKER, GAME, WORKER}, {WORKER, WORKER, GAME},
                          {GAME, GAME, GAME},     {WORKER, WORKER, WORKER}};
    auto on = [](Where where, auto fn) {
        if (where == GAME) {
            fn();
        } else {
            OnWorker(fn);
        }
    };
    uintptr_t address = uintptr_t{0x2d2d} << 28;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adds " << c.adds << ", removes " << c.removes << ", asks " << c.asks);
        const void* block = reinterpret_cast<const void*>(address);
        const void* neighbour = reinterpret_cast<const void*>(address + 16);
        on(c.adds, [&] { TrackedBlocks_Add(block); });
        on(c.asks, [&] {
            EXPECT_TRUE(TrackedBlocks_Contains(block));
            EXPECT_FALSE(TrackedBlocks_Contains(neighbour));
        });
        on(c.removes, [&] { EXPECT_TRUE(TrackedBlocks_Remove(block)); });
        // The heap may hand the address out again at once, to either side.
        on(c.adds, [&] { TrackedBlocks_Add(block); });
        for (Where asks : {GAME, WORKER}) on(asks, [&] { EXPECT_TRUE(TrackedBlocks_Contains(block)); });
        on(c.removes, [&] { EXPECT_TRUE(TrackedBlocks_Remove(block)); });
        on(c.asks, [&] { EXPECT_FALSE(TrackedBlocks_Contains(block)); });
        for (Where again : {GAME, WORKER}) on(again, [&] { EXPECT_FALSE(TrackedBlocks_Remove(block)); });
        const Where other = c.adds == GAME ? WORKER : GAME;
        on(other, [&] { TrackedBlocks_Add(block); });
        for (Where asks : {GAME, WORKER}) on(asks, [&] { EXPECT_TRUE(TrackedBlocks_Contains(block)); });
        on(c.removes, [&] { EXPECT_TRUE(TrackedBlocks_Remove(block)); });
        for (Where asks : {GAME, WORKER}) on(asks, [&] { EXPECT_FALSE(TrackedBlocks_Contains(block)); });
        address += 64 * 16;
    }
}

// A worker frees blocks the game thread made while the game thread goes on making, testing and
// freeing its own, some of them in the same words of the set's bookkeeping. Every block stays
// recognised while it lives, a freed one is no longer, and the total comes back.
TEST(Memory, AWorkerFreesTheGameThreadsBlocksWhileItWorks) {
    ASSERT_TRUE(g_OnGameThread);
    const int64_t before = MemoryManager_Total();
    constexpr int kBlocks = 20000;
    std::vector<void*> handedOver(kBlocks);
    for (void*& b : handedOver) b = MEM_ALLOC(24);
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        for (void* b : handedOver) {
            if (!MemoryManager_IsAllocated(b)) ++wrong;
            MEM_FREE(b);
        }
    });
    std::vector<void*> own;
    int ownWrong = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 100; ++i) own.push_back(MEM_ALLOC(8 + i % 40));
        for (void* b : own)
            if (!MemoryManager_IsAllocated(b)) ++ownWrong;
        for (void* b : own) MEM_FREE(b);
        own.clear();
    }
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ownWrong, 0);
    // The handed-over blocks are gone for both threads; blocks made at their addresses again are
    // the game thread's once more.
    size_t stillKnown = 0;
    for (void* b : handedOver) stillKnown += MemoryManager_IsAllocated(b) ? 1 : 0;
    EXPECT_EQ(stillKnown, 0u);
    OnWorker([&] {
        size_t known = 0;
        for (void* b : handedOver) known += MemoryManager_IsAllocated(b) ? 1 : 0;
        EXPECT_EQ(known, 0u);
    });
    EXPECT_EQ(MemoryManager_Total(), before);
    std::vector<void*> again(kBlocks);
    for (void*& b : again) b = MEM_ALLOC(24);
    for (void* b : again) ASSERT_TRUE(MemoryManager_IsAllocated(b));
    OnWorker([&] {
        for (void* b : again) ASSERT_TRUE(MemoryManager_IsAllocated(b));
    });
    for (void* b : again) MEM_FREE(b);
    EXPECT_EQ(MemoryManager_Total(), before);
}

// A pointer the manager never made is handed to the C heap's free, whichever thread frees it,
// and the total does not move.
TEST(Memory, AForeignPointerIsFreedByTheHeapOnEveryThread) {
    const int64_t before = MemoryManager_Total();
    void* onGame = std::calloc(1, 40);
    EXPECT_FALSE(MemoryManager_IsAllocated(onGame));
    MEM_FREE(onGame);
    OnWorker([] {
        void* onWorker = std::calloc(1, 40);
        EXPECT_FALSE(MemoryManager_IsAllocated(onWorker));
        MEM_FREE(onWorker);
    });
    EXPECT_EQ(MemoryManager_Total(), before);
}

// Blocks of every size, from the smallest to past those the game thread keeps for reuse: once
// freed, a block is neither known nor counted, and one made again at its size (perhaps the same
// memory) is a whole new block: its header written, its bytes cleared when asked, the heap's
// block behind it large enough for its size and header.
TEST(Memory, AFreedBlockIsGoneForEveryoneAndOneMadeAgainIsNew) {
    ASSERT_TRUE(g_OnGameThread);
    const size_t sizes[] = {1, 8, 9, 24, 25, 100, 120, 121, 256, 496, 504, 505, 1000, 4096};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        const int64_t before = MemoryManager_Total();
        auto* p = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(size));
        std::memset(p, 0xAB, size);
        EXPECT_EQ(MemoryManager_Total() - before, static_cast<int64_t>(size));
        MEM_FREE(p);
        EXPECT_EQ(MemoryManager_Total(), before);
        EXPECT_FALSE(MemoryManager_IsAllocated(p));
        OnWorker([&] { EXPECT_FALSE(MemoryManager_IsAllocated(p)); });
        // A size just below, in the same step of the heap's sizes, and the same size.
        for (size_t again : {size > 8 ? size - 8 : size, size}) {
            auto* q = static_cast<uint8_t*>(MEM_ALLOC(again));
            const auto* h = reinterpret_cast<const MemoryBlockHeader*>(q - 16);
            EXPECT_EQ(h->size, again);
            EXPECT_EQ(h->guard1, MEMORY_GUARD1);
            EXPECT_EQ(h->guard2, MEMORY_GUARD2);
            EXPECT_EQ(h->alignWord, 0);
            EXPECT_GE(malloc_usable_size(q - 16), again + 16);
            size_t nonZero = 0;
            for (size_t i = 0; i < again; ++i) nonZero += q[i] != 0 ? 1 : 0;
            EXPECT_EQ(nonZero, 0u);
            EXPECT_TRUE(MemoryManager_IsAllocated(q));
            EXPECT_EQ(MemoryManager_Total() - before, static_cast<int64_t>(again));
            std::memset(q, 0xCD, again);
            MEM_FREE(q);
            EXPECT_EQ(MemoryManager_Total(), before);
        }
    }
}

// Small blocks pass between the threads in every direction while both make and free blocks of
// the same sizes: made on a worker and freed by the game thread, made again by the game thread
// and freed by a worker. Each block keeps what was written into it until it is freed, and the
// total comes back.
TEST(Memory, SmallBlocksPassBetweenThreadsWhileBothWork) {
    ASSERT_TRUE(g_OnGameThread);
    const int64_t before = MemoryManager_Total();
    constexpr int kBlocks = 2000;
    auto fill = [](void* b, size_t size, int mark) { std::memset(b, mark & 0xFF, size); };
    auto holds = [](const void* b, size_t size, int mark) {
        const auto* bytes = static_cast<const uint8_t*>(b);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i] != (mark & 0xFF)) return false;
        return true;
    };
    auto sizeOf = [](int i) { return static_cast<size_t>(1 + (i * 37) % 300); };
    std::vector<void*> fromWorker(kBlocks);
    OnWorker([&] {
        for (int i = 0; i < kBlocks; ++i) {
            fromWorker[i] = MEM_ALLOC_NOCLEAR(sizeOf(i));
            fill(fromWorker[i], sizeOf(i), i);
        }
    });
    int wrong = 0;
    for (int i = 0; i < kBlocks; ++i) {
        wrong += holds(fromWorker[i], sizeOf(i), i) ? 0 : 1;
        MEM_FREE(fromWorker[i]);
    }
    std::vector<void*> fromGame(kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        fromGame[i] = MEM_ALLOC_NOCLEAR(sizeOf(i));
        fill(fromGame[i], sizeOf(i), i + 1);
    }
    std::atomic<int> workerWrong{0};
    std::thread worker([&] {
        std::vector<void*> own;
        for (int i = 0; i < kBlocks; ++i) {
            if (!holds(fromGame[i], sizeOf(i), i + 1)) ++workerWrong;
            MEM_FREE(fromGame[i]);
            own.push_back(MEM_ALLOC_NOCLEAR(sizeOf(i)));
            fill(own.back(), sizeOf(i), i + 2);
        }
        for (int i = 0; i < kBlocks; ++i) {
            if (!holds(own[i], sizeOf(i), i + 2)) ++workerWrong;
            MEM_FREE(own[i]);
        }
    });
    for (int round = 0; round < 20; ++round) {
        std::vector<void*> own;
        for (int i = 0; i < 200; ++i) {
            own.push_back(MEM_ALLOC_NOCLEAR(sizeOf(i)));
            fill(own.back(), sizeOf(i), i + 3);
        }
        for (int i = 0; i < 200; ++i) {
            wrong += holds(own[i], sizeOf(i), i + 3) ? 0 : 1;
            MEM_FREE(own[i]);
        }
    }
    worker.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(workerWrong.load(), 0);
    EXPECT_EQ(MemoryManager_Total(), before);
}

TEST(Memory, DumpTotalLine) {
    TestExitGuard guard;
    int64_t base = MemoryManager_Total();
    void* a = MEM_ALLOC(10);
    void* b = MEM_ALLOC(20);
    MEM_FREE(a);
    // Measure the line for the blocks of this test alone.
    char expected[128];
    long long total = base + 20;
    std::snprintf(expected, sizeof(expected), "Total memory used = %lld(0x%08llx) bytes\n", total,
                  static_cast<unsigned long long>(total));
    guard.ClearText();
    MemoryManager_DumpTotal();
    EXPECT_EQ(guard.MainText(), expected);
    if (base == 0) {
        EXPECT_EQ(guard.MainText(), "Total memory used = 20(0x00000014) bytes\n");
    }
    MEM_FREE(b);
}

TEST(MemoryDeathTest, GrowingAForeignPointerStopsWithADiagnostic) {
    void* c = std::malloc(32);
    std::memset(c, 0, 32);
    EXPECT_DEATH(MEM_REALLOC(static_cast<uint8_t*>(c) + 16, 64), "not a tracked block");
    std::free(c);
}

TEST(MemoryDeathTest, ExhaustionEndsWithMinusOne) {
    g_RunHeadless = true;
    EXPECT_EXIT(MemoryManager_OutOfMemory(12345), testing::ExitedWithCode(255), "");
    g_RunHeadless = false;
}

// The report names the size the manager was asked for, in full; the handler that plain object
// creation reaches when the heap fails is not told a size, and names none. The report goes to
// standard output, sent here where the death test reads (standard error).
TEST(MemoryDeathTest, TheReportNamesTheSizeOnlyWhereItIsKnown) {
    struct Case {
        size_t size;
        const char* report;
    };
    // Larger than a block's 32-bit size can hold, so refused before the heap is asked.
    const Case cases[] = {{5000000000ull, "^Out of Memory allocating 5000000000 bytes\n$"},
                          {SIZE_MAX, "^Out of Memory allocating 18446744073709551615 bytes\n$"}};
    g_RunHeadless = true;
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                dup2(2, 1);
                (void)MEM_ALLOC(c.size);
            },
            testing::ExitedWithCode(255), c.report);
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::get_new_handler()();
        },
        testing::ExitedWithCode(255), "^Out of Memory allocating an unknown number of bytes\n$");
    g_RunHeadless = false;
}

}  // namespace KW_LOCAL
}  // namespace
