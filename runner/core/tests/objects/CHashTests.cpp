/*
 * Exercises the chained hash map, the list of unique pointers and the start values of the global
 * tables. The map files caller pointers under 32-bit keys: the low bits of a key choose the
 * bucket, and the nodes of a bucket form a doubly linked chain in insertion order, which the tests
 * inspect directly. What becomes of a stored value depends on the mode handed to Clear or Remove.
 * Tests that store addresses of locals therefore empty the map with Delete, DeleteValue or
 * HASH_KEEP_VALUE before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "core/CHash.h"
#include "core/GlobalTables.h"

namespace {
namespace KW_LOCAL {

// The destructor bumps a counter owned by the test, which tells a destroyed value from one merely
// dropped. That counter has to outlive the object.
struct Counted {
    explicit Counted(int* deletions) : m_pDeletions(deletions) {}
    virtual ~Counted() { ++*m_pDeletions; }
    int* m_pDeletions;
};

TEST(CHashTest, BucketCountIsAPowerOfTwo) {
    // A request that is no power of two is rounded up, 100 to 128, and 0 still gives one bucket.
    // Only a power of two makes buckets - 1 a usable mask: 127 has its seven low bits set.
    const struct {
        int32_t asked;
        int32_t buckets;
    } cases[] = {{512, 512}, {1, 1}, {0, 1}, {100, 128}, {4096, 4096}};
    for (const auto& c : cases) {
        CHash<Counted> map(c.asked);
        EXPECT_EQ(map.BucketCount(), c.buckets) << c.asked;
        EXPECT_EQ(map.Mask(), c.buckets - 1);
    }
}

TEST(CHashTest, KeysSharingABucketChainInInsertionOrder) {
    CHash<int> map(512);
    // 517 is 512 + 5, so 517 & 511 is 5 and both keys land in the same bucket.
    int five = 5, other = 517;
    map.Insert(5, &five);
    map.Insert(517, &other);
    const auto* bucket = map.BucketAt(5);
    ASSERT_NE(bucket->first, nullptr);
    EXPECT_EQ(bucket->first->key, 5);
    EXPECT_EQ(bucket->first->next->key, 517);
    EXPECT_EQ(map.Find(517), &other);
    EXPECT_TRUE(map.Remove(5, HASH_KEEP_VALUE));
    // With the head gone, the survivor has to be both ends of the chain, and its previous pointer
    // must not still lead to the removed node.
    EXPECT_EQ(bucket->first, bucket->last);
    EXPECT_EQ(bucket->first->key, 517);
    EXPECT_EQ(bucket->first->previous, nullptr);
    EXPECT_EQ(map.Count(), 1);
    map.Clear(HASH_KEEP_VALUE);
}

TEST(CHashTest, DuplicateKeysMakeTwoNodesAndRemovalTakesTheFirst) {
    CHash<int> map(16);
    int first = 1, second = 2;
    map.Insert(7, &first);
    map.Insert(7, &second);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(7), &first);
    EXPECT_TRUE(map.Delete(7));
    EXPECT_EQ(map.Find(7), &second);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_TRUE(map.Delete(7));
    EXPECT_FALSE(map.Delete(7));
    EXPECT_EQ(map.Find(7), nullptr);
}

TEST(CHashTest, DeletingAValueTakesOutItsOwnNodeAmongDuplicateKeys) {
    CHash<int> map(16);
    int first = 1, second = 2, third = 3, stranger = 4;
    map.Insert(7, &first);
    map.Insert(7, &second);
    map.Insert(7, &third);
    // Neither call may touch the chain: the first finds the key but no such value, the second
    // finds the value under key 7 only, although 23 & 15 is also 7.
    EXPECT_FALSE(map.DeleteValue(7, &stranger));
    EXPECT_FALSE(map.DeleteValue(23, &second));  // same bucket, other key
    // This node sits in the middle, so both neighbours have to be joined; the next removal takes
    // the head instead.
    EXPECT_TRUE(map.DeleteValue(7, &second));
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(7), &first);
    EXPECT_TRUE(map.DeleteValue(7, &first));
    EXPECT_EQ(map.Find(7), &third);
    const auto* bucket = map.BucketAt(7);
    EXPECT_EQ(bucket->first, bucket->last);
    EXPECT_EQ(bucket->first->previous, nullptr);
    EXPECT_TRUE(map.DeleteValue(7, &third));
    EXPECT_EQ(map.Find(7), nullptr);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(second, 2);  // values are left alone
}

TEST(CHashTest, NegativeKeysUseTheirLowBits) {
    CHash<int> map(8);
    int v = 3;
    // -1 has all bits set, so -1 & 7 is 7. Masking keeps the bucket index in range where a signed
    // remainder would be negative.
    map.Insert(-1, &v);
    EXPECT_EQ(map.BucketAt(7)->first->key, -1);
    EXPECT_EQ(map.Find(-1), &v);
    map.Clear(HASH_KEEP_VALUE);
}

TEST(CHashTest, ClearDisposesOfValuesByMode) {
    int deletions = 0;
    {
        CHash<Counted> map(4);
        for (int k = 0; k < 6; ++k) map.Insert(k, new Counted(&deletions));
        // A null value still takes a node but has nothing to delete, so seven nodes give six
        // deletions.
        map.Insert(9, nullptr);
        map.Clear(HASH_DELETE_VALUE);
        EXPECT_EQ(deletions, 6);
        EXPECT_EQ(map.Count(), 0);
        EXPECT_EQ(map.Find(1), nullptr);
    }
    deletions = 0;
    Counted kept(&deletions);
    {
        CHash<Counted> map(4);
        map.Insert(1, &kept);
        map.Clear(HASH_KEEP_VALUE);
    }
    EXPECT_EQ(deletions, 0);
    {
        CHash<Counted> map(4);
        // HASH_DESTRUCT_AND_FREE belongs to values built by placement new in a MEM_ALLOC block:
        // the destructor runs and the block goes back to the memory manager, which the lower total
        // shows.
        void* block = MEM_ALLOC(sizeof(Counted));
        map.Insert(2, new (block) Counted(&deletions));
        int64_t before = MemoryManager_Total();
        map.Remove(2, HASH_DESTRUCT_AND_FREE);
        EXPECT_EQ(deletions, 1);
        EXPECT_LT(MemoryManager_Total(), before);
    }
    {
        CHash<int> map(4);
        auto* block = static_cast<int*>(MEM_ALLOC(sizeof(int)));
        map.Insert(3, block);
        EXPECT_TRUE(MemoryManager_IsAllocated(block));
        map.Remove(3, HASH_FREE_VALUE);
        EXPECT_EQ(map.Count(), 0);
    }
}

TEST(CHashTest, IteratorWalksBucketsInOrderAndEachChainFromItsFirst) {
    CHash<int> map(4);
    int values[6] = {0, 1, 2, 3, 4, 5};
    // Masked with 3, the keys fall into buckets 2, 1, 2, 1, 2, 3. Bucket 0 is empty, bucket 1
    // holds 1 and 5, bucket 2 holds 6, 2 and 10, and bucket 3 holds 3.
    const int32_t keys[] = {6, 1, 2, 5, 10, 3};
    for (int i = 0; i < 6; ++i) map.Insert(keys[i], &values[i]);
    std::vector<int32_t> seen;
    for (auto it = CHash_Begin(&map); it.Current(); it.Next()) seen.push_back(it.node->key);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 5, 6, 2, 10, 3}));
    CHash<int> empty(4);
    auto it = CHash_Begin(&empty);
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.bucket, -1);
    map.Clear(HASH_KEEP_VALUE);
}

TEST(PointerListTest, AddUniqueAnswersExistingIndexAndDoublesWhenFull) {
    PointerList list;
    list.Init(2);
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(list.AddUnique(&a), 0);
    EXPECT_EQ(list.AddUnique(&b), 1);
    EXPECT_EQ(list.AddUnique(&a), 0);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.AddUnique(&c), 2);
    EXPECT_EQ(list.capacity, 4);
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_FALSE(list.Remove(&b));
    // The others keep their order and their answers move up.
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.AddUnique(&a), 0);
    EXPECT_EQ(list.AddUnique(&c), 1);
    list.Free();
    EXPECT_EQ(list.capacity, 0);
}

TEST(GlobalTablesTest, StartValues) {
    EXPECT_EQ(g_InstanceMap.BucketCount(), INSTANCE_MAP_BUCKETS);
    // These lists are shared by the whole test process, so only a lower bound holds once something
    // has made them grow.
    EXPECT_GE(g_ChangedObjectList.capacity, GLOBAL_POINTER_LIST_START);
    EXPECT_GE(g_ResortList.capacity, GLOBAL_POINTER_LIST_START);
    EXPECT_GE(g_ReactivatedList.capacity, GLOBAL_POINTER_LIST_START);
    EXPECT_EQ(InstanceMap_Find(-5), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
