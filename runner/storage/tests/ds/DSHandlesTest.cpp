// Handle tables: slot reuse, growth, nesting marks and their teardown, worker threads.
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/MemoryManager.h"
#include "core/Thread.h"

#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

// Checks the tables that turn integer handles into lists, maps, stacks and queues, and the
// ownership that marked values create between structures. A nested structure is stored as its
// handle in a real, with a mark giving its kind; clearing or destroying the holder follows such
// marks and destroys what they name. Cycles, reused slots and very deep chains test that teardown.
// The later tests add a worker thread that creates handles while the game thread uses the same
// tables. Tests that expect handle 0 first rely on starting with empty tables.
class DSHandles : public DSTest {
protected:
    // Stores a marked handle of a nested structure under the key in the map.
    void Nest(int32_t mapHandle, const char* key, int32_t nested, uint32_t mark) {
        // The mark is set before Set, so the stored value already carries it. The list tests go
        // the other way: they add a plain real and then mark the item in place.
        DynValue k = S(key), v = R(nested);
        DS_SetMark(&v, mark);
        DSMap_Get(mapHandle)->Set(&k, &v);
    }
};

TEST_F(DSHandles, DestroyedSlotsAreReusedFirst) {
    EXPECT_EQ(DSList_CreateEmpty(), 0);
    EXPECT_EQ(DSList_CreateEmpty(), 1);
    EXPECT_EQ(DSList_CreateEmpty(), 2);
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_LIST, 1));
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, 1));
    // The freed slot 1 is filled before the table is extended to handle 3.
    EXPECT_EQ(DSList_CreateEmpty(), 1);
    EXPECT_EQ(DS_TableCount(DS_KIND_LIST), 3);
    EXPECT_TRUE(DS_Exists(DS_KIND_LIST, 1));
    // Kinds number their handles independently.
    EXPECT_EQ(DSMap_Create(), 0);
    EXPECT_EQ(DSStack_Create(), 0);
}

TEST_F(DSHandles, TheTableGrowsPastSixteenAndKeepsEarlierHandles) {
    std::vector<CDS_Stack*> stacks;
    // The seventeenth stack no longer fits in 16 slots. The pointers must stay equal afterwards:
    // growth may replace the slot array but not move the structures it points to.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(DSStack_Create(), i);
        stacks.push_back(DSStack_Get(i));
    }
    for (int i = 0; i < 17; ++i) EXPECT_EQ(DSStack_Get(i), stacks[i]);
    int32_t count = 0;
    // The table is fetched after the last create, because growth can replace the array behind such
    // a pointer.
    CDS_Stack** table = DS_GetStackTable(&count);
    EXPECT_EQ(count, 17);
    EXPECT_EQ(table[16], stacks[16]);
}

TEST_F(DSHandles, OutOfRangeHandlesNameNothing) {
    DSQueue_Create();
    // The one queue has handle 0, so 1 is the first handle past the end.
    for (int32_t h : {-1, 1, 5, 0x7FFFFFFF}) EXPECT_EQ(DSQueue_Get(h), nullptr) << h;
    // A kind outside the known ones must be refused before it is used to choose a table.
    EXPECT_FALSE(DS_Exists(static_cast<DSKind>(7), 0));
    EXPECT_FALSE(DS_Exists(static_cast<DSKind>(0), 0));
}

TEST_F(DSHandles, AReservedSlotIsNotHandedOutTwice) {
    // A reserved slot looks empty to Get, yet it is taken: Create must pass over it until DS_Place
    // fills it.
    int32_t reserved = DSMap_NewSlot();
    EXPECT_EQ(DSMap_Get(reserved), nullptr);
    int32_t other = DSMap_Create();
    EXPECT_NE(other, reserved);
    DS_Place(DS_KIND_MAP, reserved, new CDS_HashMap());
    EXPECT_NE(DSMap_Get(reserved), nullptr);
}

TEST_F(DSHandles, AMapHoldingItselfIsClearedAndDestroyedOnce) {
    int32_t m = DSMap_Create();
    Nest(m, "self", m, KIND_TAG_MAP);
    // The entry's mark names the map that is being cleared. Following it would destroy the map in
    // the middle of its own Clear.
    DSMap_Get(m)->Clear();
    ASSERT_NE(DSMap_Get(m), nullptr);  // clearing does not destroy the map being cleared
    EXPECT_EQ(DSMap_Get(m)->Size(), 0);
    // Clear removed the entry, so the cycle is made again for the destroy path, which must not
    // destroy the map a second time through its own mark.
    Nest(m, "self", m, KIND_TAG_MAP);
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_MAP, m));
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, m));
}

TEST_F(DSHandles, TwoMapsHoldingEachOtherGoTogether) {
    int32_t a = DSMap_Create();
    int32_t b = DSMap_Create();
    Nest(a, "b", b, KIND_TAG_MAP);
    Nest(b, "a", a, KIND_TAG_MAP);
    // Clearing a destroys b through its mark; b's mark leads back to a, which is still being
    // cleared and must survive.
    DSMap_Get(a)->Clear();
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, b));
    EXPECT_TRUE(DS_Exists(DS_KIND_MAP, a));
    int32_t c = DSMap_Create();
    Nest(a, "c", c, KIND_TAG_MAP);
    Nest(c, "a", a, KIND_TAG_MAP);
    // Here a itself goes. Its teardown reaches c, whose mark names a again, and that second visit
    // must do nothing.
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_MAP, a));
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, c));
}

TEST_F(DSHandles, AListAndAMapHoldingEachOther) {
    int32_t l = DSList_CreateEmpty();
    int32_t m = DSMap_Create();
    Nest(m, "l", l, KIND_TAG_LIST);
    DynValue v = R(m);
    DSList_Get(l)->Add(&v);
    // The mark goes on the item inside the list, not on the local v, which stays a plain real.
    DS_AddMark(DSList_Get(l)->GetItemForWrite(0), KIND_TAG_MAP);
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_LIST, l));
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, m));
}

TEST_F(DSHandles, AMarkNeverReachesALaterOccupantOfTheSlot) {
    int32_t inner = DSMap_Create();
    int32_t l = DSList_CreateEmpty();
    DynValue v = R(inner);
    DSList_Get(l)->Add(&v);
    DS_AddMark(DSList_Get(l)->GetItemForWrite(0), KIND_TAG_MAP);
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_MAP, inner));
    int32_t reused = DSMap_Create();
    // The new map must get the same number, or the test would prove nothing. The mark was made for
    // the earlier occupant's generation, so clearing the list has to leave the new one alone.
    ASSERT_EQ(reused, inner);
    DSList_Get(l)->Clear();
    EXPECT_TRUE(DS_Exists(DS_KIND_MAP, reused));
}

TEST_F(DSHandles, MarksMadeWithoutAGenerationOwnTheLiveStructure) {
    // Decoders that set the mark bits directly still hand the structure to its owner.
    int32_t inner = DSList_CreateEmpty();
    int32_t outer = DSList_CreateEmpty();
    DynValue v = R(inner);
    // Setting kind directly records no generation. Such a mark is taken to name whatever lives in
    // the slot, so destroying the outer list destroys the inner one too.
    v.kind = KIND_TAG_LIST;
    DSList_Get(outer)->Add(&v);
    DS_DestroyHandle(DS_KIND_LIST, outer);
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, inner));
}

TEST_F(DSHandles, CopyingOverAListLeavesWhatItsMarksNamed) {
    int32_t inner = DSMap_Create();
    int32_t target = DSList_CreateEmpty();
    int32_t source = DSList_CreateEmpty();
    DynValue v = R(inner);
    DSList_Get(target)->Add(&v);
    DS_AddMark(DSList_Get(target)->GetItemForWrite(0), KIND_TAG_MAP);
    // Copy replaces the target's items without following their marks, so the map outlives the
    // entry that named it; Clear would have destroyed it.
    DSList_Get(target)->Copy(DSList_Get(source));
    EXPECT_EQ(DSList_Get(target)->Size(), 0);
    EXPECT_TRUE(DS_Exists(DS_KIND_MAP, inner));
}

TEST_F(DSHandles, DeepNestingIsTornDownWithoutRecursion) {
    const int depth = 60000;  // far deeper than a recursive teardown could go on the stack
    int32_t first = DSList_CreateEmpty();
    int32_t previous = first;
    // Builds a chain in which each list holds one item, the marked handle of the next, so item 0
    // is always the one to mark.
    for (int i = 1; i < depth; ++i) {
        int32_t next = DSList_CreateEmpty();
        DynValue v = R(next);
        DSList_Get(previous)->Add(&v);
        DS_AddMark(DSList_Get(previous)->GetItemForWrite(0), KIND_TAG_LIST);
        previous = next;
    }
    EXPECT_TRUE(DS_DestroyHandle(DS_KIND_LIST, first));
    // The innermost list is gone, so the teardown reached the end of the chain.
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, previous));
    // Handle 0 belonged to the outermost list, and its slot is free again.
    EXPECT_EQ(DSList_CreateEmpty(), 0);
}

// An encoder following the marks of two maps that hold each other stops at the cycle.
int CountObjects(int32_t handle) {
    CDS_HashMap* map = DSMap_Get(handle);
    // The guard keeps this map on the current path until the call returns. If the map is already
    // on that path, Entered is false and the call counts 0, which ends a cycle.
    DSWalkGuard guard(map);
    if (!map || !guard.Entered()) return 0;
    int n = 1;
    for (MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key)) {
        if (e->value.kind == KIND_TAG_MAP) n += CountObjects(DS_HandleFromReal(e->value.real));
    }
    return n;
}

TEST_F(DSHandles, AWalkFollowingMarksStopsAtACycle) {
    int32_t a = DSMap_Create();
    int32_t b = DSMap_Create();
    Nest(a, "b", b, KIND_TAG_MAP);
    Nest(b, "a", a, KIND_TAG_MAP);
    Nest(b, "self", b, KIND_TAG_MAP);
    // From a: 1 for a and 1 for b, whose entries for a and for itself both add 0.
    EXPECT_EQ(CountObjects(a), 2);
    EXPECT_EQ(CountObjects(b), 2);  // the path is empty again after each walk
}

TEST_F(DSHandles, AWorkerThreadMayBuildMapsWhileTheMainThreadUsesTheTables) {
    std::atomic<bool> stop{false};
    std::vector<int32_t> workerHandles;
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            auto* map = new CDS_HashMap(8);
            // The map is filled before DS_Place puts it in the table, so no other thread can find
            // it there half built.
            map->AddPair("Content-Type", 0, "text/plain");
            int32_t h = DSMap_NewSlot();
            DS_Place(DS_KIND_MAP, h, map);
            // The main thread leaves this vector alone until join, so it needs no lock.
            workerHandles.push_back(h);
        }
        stop = true;
    });
    std::vector<int32_t> mainHandles;
    while (!stop) {
        int32_t h = DSMap_Create();
        mainHandles.push_back(h);
        // Once two maps are kept, each further one brings the size to 3 and is destroyed at once,
        // so slots are freed and reused while the worker is reserving its own.
        if (mainHandles.size() % 3 == 0) {
            DS_DestroyHandle(DS_KIND_MAP, mainHandles.back());
            mainHandles.pop_back();
        }
    }
    worker.join();
    std::set<int32_t> all(workerHandles.begin(), workerHandles.end());
    // Insertion fails if the number is already present, so this catches a slot handed to both
    // threads.
    for (int32_t h : mainHandles) EXPECT_TRUE(all.insert(h).second) << h;
    for (int32_t h : workerHandles) {
        ASSERT_NE(DSMap_Get(h), nullptr);
        EXPECT_EQ(DSMap_Get(h)->Size(), 1);
    }
}

// A worker makes maps (growing the table again and again) while the game thread looks up every
// handle the worker has made so far: each names the worker's map, whole, the moment it is made.
TEST_F(DSHandles, HandlesMadeOnAWorkerAreReadOnTheGameThreadWhileTheTableGrows) {
    ASSERT_TRUE(g_OnGameThread);
    constexpr int kMaps = 3000;
    // Atomics can be neither copied nor moved, so the vector gets its full size at construction.
    std::vector<std::atomic<int32_t>> made(kMaps);
    for (auto& h : made) h.store(-1);
    std::atomic<int> published{0};
    std::thread worker([&] {
        for (int i = 0; i < kMaps; ++i) {
            const int32_t h = DSMap_Create();
            DSMap_AddString(h, "index", std::to_string(i).c_str());
            made[i].store(h, std::memory_order_relaxed);
            // The release store pairs with the acquire load in the reader: once published reads i
            // + 1, handles 0 to i and the contents of their maps are visible. That is why the
            // handle itself can be stored relaxed.
            published.store(i + 1, std::memory_order_release);
        }
    });
    int wrong = 0;
    int checked = 0;
    while (checked < kMaps) {
        const int upTo = published.load(std::memory_order_acquire);
        // Each round starts again from 0, so early handles are looked up after the table has grown
        // beneath them.
        for (int i = 0; i < upTo; ++i) {
            CDS_HashMap* map = DSMap_Get(made[i].load(std::memory_order_relaxed));
            if (map == nullptr || map->Size() != 1) ++wrong;
        }
        checked = upTo;
    }
    worker.join();
    EXPECT_EQ(wrong, 0);
    // No map is destroyed, so the table has exactly one slot for each.
    EXPECT_EQ(DS_TableCount(DS_KIND_MAP), kMaps);
    for (int i = 0; i < kMaps; ++i) {
        DynValue key = S("index");
        const MapEntry* entry = DSMap_Get(made[i])->Find(&key);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(TextOf(entry->value), std::to_string(i));
    }
}

// The bytes in use after a table grows do not depend on the thread that grew it, once the game
// thread has looked a handle up again: an outgrown slot array kept for the game thread's sake is
// freed then.
TEST_F(DSHandles, ATableGrownOnAWorkerCostsWhatItCostsGrownOnTheGameThread) {
    auto growth = [this](bool onWorker) {
        // Both runs must start from empty tables for their byte counts to be comparable.
        DS_FreeAllTables();
        for (int i = 0; i < 16; ++i) DSStack_Create();  // a full table of 16 slots
        const int64_t before = MemoryManager_Total();
        // The seventeenth stack forces the growth and is destroyed at once, so its own memory does
        // not count towards the difference.
        auto grow = [] { DS_DestroyHandle(DS_KIND_STACK, DSStack_Create()); };
        if (onWorker) {
            std::thread(grow).join();
        } else {
            grow();
        }
        // This lookup has to come before the second reading of the total, because it lets go of
        // the outgrown array after a worker's growth.
        EXPECT_NE(DSStack_Get(0), nullptr);
        // The count is of slots, not of live stacks: it stays 17 although the seventeenth has been
        // destroyed.
        EXPECT_EQ(DS_TableCount(DS_KIND_STACK), 17);
        return MemoryManager_Total() - before;
    };
    const int64_t onGameThread = growth(false);
    // Without this, two growths that both measured 0 would pass as equal.
    EXPECT_GT(onGameThread, 0);
    EXPECT_EQ(growth(true), onGameThread);
}

}  // namespace KW_LOCAL
}  // namespace
