// Maps whose keys crowd into one bucket, as a crafted map text makes them: the order of the
// keys stays bucket order then insertion order, keys are found as in a short bucket, and
// reading, finding, walking and deleting them looks at a few keys per key rather than at the
// whole bucket. Work is counted in stored keys examined (DSMap_KeysExamined).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "storage/DSFunctions.h"
#include "storage/DSHashMap.h"
#include "storage/tests/ds/CollidingKeys.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

class DSMapKeysInOneBucket : public DSTest {
protected:
    // The map's keys walked with ds_map_find_first and ds_map_find_next, as a script walks them.
    std::vector<std::string> WalkedKeys(double map) {
        std::vector<std::string> keys;
        DynValue key = Call(F_DsMapFindFirst, {R(map)});
        while (key.kind == VALUE_STRING && keys.size() <= 100000) {
            keys.push_back(TextOf(key));
            key = Call(F_DsMapFindNext, {R(map), key});
        }
        return keys;
    }
    double FindValue(double map, const std::string& key) {
        return Call(F_DsMapFindValue, {R(map), S(key.c_str())}).real;
    }
};

// The order the map keeps, worked out from the hash rule: keys by their hash AND 4095 (the
// bucket of a map of 4096 buckets), then in the order they went in.
std::vector<std::string> BucketThenInsertionOrder(const std::vector<std::string>& inserted) {
    std::vector<std::string> order = inserted;
    std::stable_sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
        return (ds_test::KeyHash(a) & 4095u) < (ds_test::KeyHash(b) & 4095u);
    });
    return order;
}

TEST_F(DSMapKeysInOneBucket, KeysKeepBucketOrderThenInsertionOrder) {
    // 300 keys of bucket 0 and 300 of bucket 7, interleaved, and a few that fall anywhere.
    const std::vector<std::string> zero = ds_test::CollidingKeys(300, 0), seven = ds_test::CollidingKeys(300, 7);
    std::vector<std::string> keys;
    for (size_t i = 0; i < 300; ++i) {
        keys.push_back(seven[i]);
        keys.push_back(zero[i]);
        if (i % 50 == 0) keys.push_back("plain" + std::to_string(i));
    }
    ASSERT_EQ(ds_test::KeyHash(zero[0]) & 4095u, 0u);
    ASSERT_EQ(ds_test::KeyHash(seven[0]) & 4095u, 7u);
    const double map = Call(F_DsMapCreate, {}).real;
    Call(F_DsMapRead, {R(map), S(ds_test::MapText(keys).c_str())});
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, static_cast<double>(keys.size()));
    EXPECT_EQ(WalkedKeys(map), BucketThenInsertionOrder(keys));
    for (size_t i = 0; i < keys.size(); i += 37) EXPECT_EQ(FindValue(map, keys[i]), static_cast<double>(i + 1));

    // A key deleted and added again goes to the end of its bucket; the others keep their places.
    for (size_t i : {1u, 2u, 301u, 599u}) {
        Call(F_DsMapDelete, {R(map), S(keys[i].c_str())});
        EXPECT_EQ(Call(F_DsMapExists, {R(map), S(keys[i].c_str())}).real, 0.0);
        EXPECT_EQ(Call(F_DsMapAdd, {R(map), S(keys[i].c_str()), R(-1.0 * i)}).real, 1.0);
        const std::string moved = keys[i];
        keys.erase(keys.begin() + static_cast<long>(i));
        keys.push_back(moved);
    }
    EXPECT_EQ(WalkedKeys(map), BucketThenInsertionOrder(keys));
    EXPECT_EQ(FindValue(map, keys.back()), -599.0);
    // ds_map_write gives the keys in the same order.
    const std::string written = TextOf(Call(F_DsMapWrite, {R(map)}));
    std::vector<std::string> inWritten;
    for (const std::string& key : BucketThenInsertionOrder(keys)) inWritten.push_back(ds_test::MapText({key}).substr(0, 2 + 2 * key.size()));
    size_t at = 0;
    for (const std::string& entry : inWritten) {
        at = written.find(entry, at);
        ASSERT_NE(at, std::string::npos) << entry;
    }
}

TEST_F(DSMapKeysInOneBucket, ReadingFindingWalkingAndDeletingExamineFewKeysEach) {
    constexpr size_t kCount = 20000;
    // Far fewer than the n² / 2 comparisons of a walk along the bucket per key; about
    // log2(20000) ≈ 15 comparisons per step of an ordered search, with room to spare.
    constexpr uint64_t kPerKey = 64;
    const std::vector<std::string> keys = ds_test::CollidingKeys(kCount);
    const std::string text = ds_test::MapText(keys);
    const double map = Call(F_DsMapCreate, {}).real;

    uint64_t before = DSMap_KeysExamined();
    Call(F_DsMapRead, {R(map), S(text.c_str())});
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, static_cast<double>(kCount));
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);

    before = DSMap_KeysExamined();
    for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(FindValue(map, keys[i]), static_cast<double>(i + 1));
    EXPECT_EQ(Call(F_DsMapExists, {R(map), S("k0000000zzz")}).real, 0.0);
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);

    before = DSMap_KeysExamined();
    EXPECT_EQ(WalkedKeys(map), keys);  // one bucket: insertion order
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);

    before = DSMap_KeysExamined();
    for (size_t i = 0; i < kCount; i += 2) Call(F_DsMapDelete, {R(map), S(keys[i].c_str())});
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, static_cast<double>(kCount / 2));
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);
    EXPECT_EQ(FindValue(map, keys[1]), 2.0);
    EXPECT_EQ(Call(F_DsMapExists, {R(map), S(keys[0].c_str())}).real, 0.0);
}

// Reals match within the maths epsilon as well as by their hash: 5,000 tiny reals, all within
// the epsilon of each other, in one bucket. Those whose whole hashes agree are one key (the
// later value wins); the others stay apart, and finding any of them does not look at them all.
TEST_F(DSMapKeysInOneBucket, RealsWithinTheEpsilonOfEachOtherAreFoundWithoutLookingAtThemAll) {
    constexpr size_t kCount = 5000;
    constexpr uint64_t kPerKey = 64;
    const std::vector<double> keys = ds_test::CollidingTinyReals(kCount);
    std::set<uint32_t> hashes;
    std::map<uint32_t, size_t> lastOfHash;
    for (size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(ds_test::RealKeyHash(keys[i]) & 4095u, 0u);
        ASSERT_LT(keys[i], 1e-14);
        hashes.insert(ds_test::RealKeyHash(keys[i]));
        lastOfHash[ds_test::RealKeyHash(keys[i])] = i;
    }
    const double map = Call(F_DsMapCreate, {}).real;
    uint64_t before = DSMap_KeysExamined();
    Call(F_DsMapRead, {R(map), S(ds_test::MapTextOfReals(keys).c_str())});
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, static_cast<double>(hashes.size()));

    before = DSMap_KeysExamined();
    for (size_t i = 0; i < kCount; ++i) {
        const size_t last = lastOfHash[ds_test::RealKeyHash(keys[i])];
        ASSERT_EQ(Call(F_DsMapFindValue, {R(map), R(keys[i])}).real, static_cast<double>(last + 1)) << i;
    }
    EXPECT_LE(DSMap_KeysExamined() - before, kCount * kPerKey);
}

// In a map of one bucket every key shares the bucket: a key is found by its kind and bytes, +0
// and -0 stay one key, a key set again takes the given key, and the neighbour searches keep
// their exact rule.
TEST_F(DSMapKeysInOneBucket, KeysInALongBucketMatchByTheSameRules) {
    const double map = Call(F_DsMapCreate, {R(1)}).real;
    for (int i = 0; i < 100; ++i) Call(F_DsMapAdd, {R(map), R(i), R(i * 10)});
    EXPECT_EQ(Call(F_DsMapAdd, {R(map), S("5"), S("text")}).real, 1.0);
    EXPECT_EQ(Call(F_DsMapAdd, {R(map), R(-0.0), R(-1)}).real, 0.0);  // 0 is there already
    EXPECT_EQ(Call(F_DsMapAdd, {R(map), R(42), R(-1)}).real, 0.0);
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, 101.0);
    EXPECT_EQ(Call(F_DsMapFindValue, {R(map), R(-0.0)}).real, 0.0);
    EXPECT_EQ(Call(F_DsMapFindValue, {R(map), R(42)}).real, 420.0);
    EXPECT_EQ(TextOf(Call(F_DsMapFindValue, {R(map), S("5")})), "text");
    // A real a little off has other bytes, so another hash: another key.
    EXPECT_EQ(Call(F_DsMapExists, {R(map), R(5 + 1e-12)}).real, 0.0);
    // The neighbour searches: insertion order, exact keys only.
    EXPECT_EQ(Call(F_DsMapFindNext, {R(map), R(41)}).real, 42.0);
    EXPECT_EQ(Call(F_DsMapFindPrevious, {R(map), R(-0.0)}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Call(F_DsMapFindNext, {R(map), S("41")}).kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(TextOf(Call(F_DsMapFindNext, {R(map), R(99)})), "5");
    // Set by -0: the entry of 0 takes the key -0 and the value, and keeps its place.
    Call(F_DsMapSet, {R(map), R(-0.0), R(777)});
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, 101.0);
    EXPECT_EQ(Call(F_DsMapFindValue, {R(map), R(0)}).real, 777.0);
    const DynValue first = Call(F_DsMapFindFirst, {R(map)});
    EXPECT_TRUE(first.real == 0.0 && std::signbit(first.real));
    EXPECT_EQ(Call(F_DsMapFindNext, {R(map), R(0)}).real, 1.0);
    // Emptied and filled again.
    for (int i = 0; i < 100; ++i) Call(F_DsMapDelete, {R(map), R(i)});
    Call(F_DsMapDelete, {R(map), S("5")});
    EXPECT_EQ(Call(F_DsMapSize, {R(map)}).real, 0.0);
    for (int i = 0; i < 40; ++i) Call(F_DsMapAdd, {R(map), R(i), R(i)});
    EXPECT_EQ(Call(F_DsMapFindValue, {R(map), R(39)}).real, 39.0);
    EXPECT_EQ(Call(F_DsMapFindFirst, {R(map)}).real, 0.0);
    EXPECT_EQ(Call(F_DsMapFindLast, {R(map)}).real, 39.0);
}

}  // namespace KW_LOCAL
}  // namespace
