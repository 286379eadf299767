#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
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
