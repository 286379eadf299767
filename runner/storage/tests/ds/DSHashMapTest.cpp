// The hash map: keys, iteration order and the neighbour searches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "core/CRC32.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

// Checks CDS_HashMap: what makes two keys the same, what each way of writing reports, and the
// order in which entries are visited. FindNext and FindPrevious look their key up again on each
// step, so a walk ends properly only if lookup and stored keys agree; zeros, infinities and marked
// strings probe that. Tests that need a known order use a single bucket, where entries stay in
// insertion order whatever their hashes. Where hashing matters, the default bucket count is used
// instead.
class DSHashMap : public DSTest {};

// Steps with the iterator, which keeps its place, instead of searching for each key again. It
// reads the real payload without checking the kind, so the map must have real keys throughout.
std::vector<double> KeysInOrder(const CDS_HashMap& map) {
    std::vector<double> keys;
    MapEntry* e = nullptr;
    DsMapIterator it = DsMapIterator_Begin(map.Hash(), &e);
    for (; e; e = DsMapIterator_Next(&it)) keys.push_back(e->key.real);
    return keys;
}

TEST_F(DSHashMap, AddKeepsTheFirstValueAndReplaceAddsMissingKeys) {
    CDS_HashMap map;
    DynValue a = S("a"), one = R(1), two = R(2);
    EXPECT_TRUE(map.Add(&a, &one));
    EXPECT_FALSE(map.Add(&a, &two));
    EXPECT_EQ(map.Find(&a)->value.real, 1.0);
    DynValue b = S("b");
    // Replace returns whether the key was already there, not whether it stored something: the
    // first call adds b and returns false, the second overwrites 2 with 1 and returns true.
    EXPECT_FALSE(map.Replace(&b, &two));
    EXPECT_TRUE(map.Replace(&b, &one));
    EXPECT_EQ(map.Find(&b)->value.real, 1.0);
    EXPECT_EQ(map.Size(), 2);
    EXPECT_TRUE(map.Delete(&a));
    EXPECT_FALSE(map.Delete(&a));
    EXPECT_EQ(map.Size(), 1);
}

TEST_F(DSHashMap, KeysOfDifferentKindsOrBytesAreDifferent) {
    CDS_HashMap map;
    // 1.00000001 is close to 1 but has other bytes, and the string "1" has another kind, so the
    // three are separate keys.
    DynValue text1 = S("1"), real1 = R(1), near1 = R(1.00000001), v = R(0);
    EXPECT_TRUE(map.Add(&text1, &v));
    EXPECT_TRUE(map.Add(&real1, &v));
    EXPECT_TRUE(map.Add(&near1, &v));
    EXPECT_EQ(map.Size(), 3);
}

TEST_F(DSHashMap, SetReportsTheOldValueOrTheNewOne) {
    CDS_HashMap map;
    DynValue k = S("k"), first = R(1), second = R(2), out = Undef();
    // The key is new, so there is no old value to report and out receives the one just stored.
    map.Set(&k, &first, &out);
    EXPECT_EQ(out.real, 1.0);
    // Now out receives the replaced value 1, while the map already holds 2.
    map.Set(&k, &second, &out);
    EXPECT_EQ(out.real, 1.0);
    EXPECT_EQ(map.Find(&k)->value.real, 2.0);
}

TEST_F(DSHashMap, IterationFollowsBucketsThenInsertion) {
    // With one bucket all keys share a chain, so the order is exactly that of insertion: 9, 3, 7,
    // 1, 5.
    CDS_HashMap one(1);
    const double keys[] = {9, 3, 7, 1, 5};
    DynValue v = R(0);
    for (double k : keys) {
        DynValue key = R(k);
        one.Add(&key, &v);
    }
    EXPECT_EQ(KeysInOrder(one), std::vector<double>(std::begin(keys), std::end(keys)));

    CDS_HashMap big;
    std::vector<std::pair<uint32_t, double>> expected;
    for (int i = 0; i < 5; ++i) {
        DynValue key = R(keys[i]);
        big.Add(&key, &v);
        // The expected bucket is the CRC of the key's 8 bytes, masked to 0 to 4095.
        expected.push_back({CRC32_Buffer(&key.bits, 8) & 4095u, keys[i]});
    }
    // The sort must be stable: keys that fall into the same bucket keep their insertion order, as
    // they do in the map.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<double> order;
    for (auto& p : expected) order.push_back(p.second);
    EXPECT_EQ(KeysInOrder(big), order);
}

TEST_F(DSHashMap, NeighbourSearchesAtTheEndsAndForAbsentKeys) {
    CDS_HashMap map(1);
    DynValue v = R(0);
    for (double k : {1.0, 2.0, 3.0}) {
        DynValue key = R(k);
        map.Add(&key, &v);
    }
    DynValue first = R(1), last = R(3), middle = R(2), absent = R(4);
    // Null is returned at either end and also for a key the map does not hold, so a caller cannot
    // tell the two cases apart by the result.
    EXPECT_EQ(map.FindPrevious(&first), nullptr);
    EXPECT_EQ(map.FindNext(&last), nullptr);
    EXPECT_EQ(map.FindNext(&absent), nullptr);
    EXPECT_EQ(map.FindPrevious(&absent), nullptr);
    EXPECT_EQ(map.FindNext(&middle)->key.real, 3.0);
    EXPECT_EQ(map.FindPrevious(&middle)->key.real, 1.0);
    // The exact rule: a near-equal real or a string spelling the number never matches.
    DynValue near = R(2.0000000001), text = S("2");
    EXPECT_EQ(map.FindNext(&near), nullptr);
    EXPECT_EQ(map.FindNext(&text), nullptr);
    EXPECT_EQ(map.FindFirst()->key.real, 1.0);
    EXPECT_EQ(map.FindLast()->key.real, 3.0);
}

TEST_F(DSHashMap, NeighbourSearchOfZeroFindsEitherZero) {
    CDS_HashMap map;
    DynValue v = R(0), negativeZero = R(-0.0), a = S("a");
    map.Add(&a, &v);
    map.Add(&negativeZero, &v);
    DynValue zero = R(0.0);
    MapEntry* first = map.FindFirst();
    // Whether the zero or "a" comes first depends on their hashes, so the test looks for the
    // neighbour on the side where there is one.
    bool zeroFirst = first->key.kind == VALUE_REAL;
    if (zeroFirst) {
        EXPECT_EQ(map.FindNext(&zero)->key.kind, static_cast<uint32_t>(VALUE_STRING));
    } else {
        EXPECT_EQ(map.FindPrevious(&zero)->key.kind, static_cast<uint32_t>(VALUE_STRING));
    }
}

// +0 and -0 compare equal, so they are one key although their bytes hash apart: a map never
// holds both, and a walk from key to key ends.
TEST_F(DSHashMap, PlusAndMinusZeroAreOneKey) {
    // Both orders are tried, since the sign stored first decides which bytes the entry was hashed
    // with.
    for (bool minusFirst : {false, true}) {
        SCOPED_TRACE(minusFirst);
        CDS_HashMap map;
        DynValue first = R(minusFirst ? -0.0 : 0.0), second = R(minusFirst ? 0.0 : -0.0), one = R(1), two = R(2);
        EXPECT_TRUE(map.Add(&first, &one));
        EXPECT_FALSE(map.Add(&second, &two));
        ASSERT_NE(map.Find(&second), nullptr);
        EXPECT_EQ(map.Find(&second)->value.real, 1.0);
        // Setting through the other sign must update the existing entry: the size stays 1 and the
        // first key reads 2.
        map.Set(&second, &two);
        EXPECT_EQ(map.Size(), 1);
        EXPECT_EQ(map.Find(&first)->value.real, 2.0);
        EXPECT_TRUE(map.Delete(&second));
        EXPECT_EQ(map.Size(), 0);
    }
    CDS_HashMap map;
    // The text gives zero twice, once with each sign, and another key between. Two entries remain
    // and the later value, 3, wins, whereas Add would have kept the first.
    ASSERT_TRUE(map.ReadText("0:0000000000000000:3FF0,1:61:40,0:8000000000000000:4008"));
    EXPECT_EQ(map.Size(), 2);
    DynValue zero = R(0);
    EXPECT_EQ(map.Find(&zero)->value.real, 3.0);
    int32_t walked = 0;
    // The limit of 10 turns an endless walk into a failed check instead of a hang.
    for (MapEntry* e = map.FindFirst(); e && walked < 10; e = map.FindNext(&e->key)) ++walked;
    EXPECT_EQ(walked, 2);
}

// An infinity differs from itself by no number, so no epsilon holds it; it is still one key,
// found, replaced and deleted like any other, and a walk over it ends.
TEST_F(DSHashMap, AnInfiniteKeyIsOneKey) {
    for (double infinity : {HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(infinity);
        CDS_HashMap map;
        DynValue key = R(infinity), one = R(1), two = R(2), other = S("other");
        EXPECT_TRUE(map.Add(&key, &one));
        EXPECT_FALSE(map.Add(&key, &two));
        EXPECT_TRUE(map.Add(&other, &two));
        ASSERT_NE(map.Find(&key), nullptr);
        EXPECT_EQ(map.Find(&key)->value.real, 1.0);
        // The result is true because the infinite key was found, and the size stays 2 because
        // nothing was added.
        EXPECT_TRUE(map.Replace(&key, &two));
        EXPECT_EQ(map.Size(), 2);
        int32_t walked = 0;
        for (MapEntry* e = map.FindFirst(); e && walked < 10; e = map.FindNext(&e->key)) ++walked;
        EXPECT_EQ(walked, 2);
        EXPECT_TRUE(map.Delete(&key));
        EXPECT_EQ(map.Size(), 1);
    }
    // A map text that holds the key twice reads as one key with the later value.
    CDS_HashMap map;
    ASSERT_TRUE(map.ReadText("0:7FF0000000000000:3FF0,1:61:40,0:7FF0000000000000:4008"));
    EXPECT_EQ(map.Size(), 2);
    DynValue infinity = R(HUGE_VAL);
    EXPECT_EQ(map.Find(&infinity)->value.real, 3.0);
}

TEST_F(DSHashMap, NeighbourSearchFindsTheFirstOfRepeatedKeys) {
    CDS_HashMap map(1);
    ASSERT_TRUE(map.ReadText("1:61:3FF0,1:62:40,1:61:4008,1:63:4010"));
    DynValue a = S("a");
    // The text repeats "a" as its first and third key. The search must start from the first, which
    // is followed by "b"; starting from the third would give "c".
    EXPECT_EQ(TextOf(map.FindNext(&a)->key), "b");
}

TEST_F(DSHashMap, WalkingWithFindNextVisitsEveryKeyOnce) {
    CDS_HashMap map;
    DynValue v = R(0);
    for (int i = 0; i < 3000; ++i) {
        // Even numbers become string keys and odd ones reals, so the walk has to cross between the
        // kinds.
        DynValue key = (i % 2) ? R(i) : S(std::to_string(i).c_str());
        map.Add(&key, &v);
    }
    std::set<std::string> seen;
    int steps = 0;
    for (MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key), ++steps) {
        // The prefix keeps strings and reals apart in the set. 3000 steps with 3000 distinct keys
        // means that none was skipped or repeated.
        seen.insert(e->key.kind == VALUE_STRING ? "s" + TextOf(e->key) : "r" + std::to_string(e->key.real));
    }
    EXPECT_EQ(steps, 3000);
    EXPECT_EQ(seen.size(), 3000u);
}

TEST_F(DSHashMap, StringKeysWithExtraKindBitsAreStillFoundByTheExactSearch) {
    // In a single bucket the hash cannot separate the marked key from the plain one, so the result
    // rests on how the two are compared.
    CDS_HashMap map(1);
    DynValue v = R(0), odd = S("odd"), after = R(5);
    DynValue marked = odd;
    marked.kind |= KIND_TAG_MAP;  // a string key carrying a mark is hashed by its payload
    map.Add(&marked, &v);
    map.Add(&after, &v);
    DynValue plain = S("odd");
    MapEntry* next = map.FindNext(&plain);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->key.real, 5.0);
}

TEST_F(DSHashMap, CopyAppendsTheSourceEntriesAndLeavesNestedStructuresAlone) {
    int32_t list = DSList_CreateEmpty();
    CDS_HashMap source, copy;
    DynValue key = S("l"), value = R(list), other = S("o");
    DS_SetMark(&value, KIND_TAG_LIST);
    source.Add(&key, &value);
    copy.Add(&other, &other);
    copy.Copy(&source);
    // The copy held "o" before; a size of 1 shows that the old entry is gone.
    EXPECT_EQ(copy.Size(), 1);
    // The mark is copied with the value, so both maps now name the same list and either one's
    // Clear would destroy it.
    EXPECT_EQ(copy.Find(&key)->value.kind, KIND_TAG_LIST);
    EXPECT_TRUE(DS_Exists(DS_KIND_LIST, list));
    copy.Clear();  // the list goes with the first clear...
    EXPECT_FALSE(DS_Exists(DS_KIND_LIST, list));
    source.Clear();  // ...and the second finds the slot empty
    EXPECT_EQ(source.Size(), 0);
}

TEST_F(DSHashMap, BucketCountsFromScripts) {
    EXPECT_EQ(CDS_HashMap(16).BucketCount(), 16);
    EXPECT_EQ(CDS_HashMap(10).BucketCount(), 10);  // mask 9: some buckets stay unused
    // Zero and negative counts fall back to the default, and an oversized one is cut to the
    // maximum.
    EXPECT_EQ(CDS_HashMap(0).BucketCount(), DS_MAP_DEFAULT_BUCKETS);
    EXPECT_EQ(CDS_HashMap(-5).BucketCount(), DS_MAP_DEFAULT_BUCKETS);
    EXPECT_EQ(CDS_HashMap(0x7FFFFFFF).BucketCount(), DS_MAP_MAX_BUCKETS);
    // The mask 9 is binary 1001, so a hash can select buckets 0, 1, 8 and 9 alone. The 100 keys
    // share those four chains and must all still be found.
    CDS_HashMap ten(10);
    DynValue v = R(0);
    for (int i = 0; i < 100; ++i) {
        DynValue k = R(i);
        ten.Add(&k, &v);
    }
    for (int i = 0; i < 100; ++i) {
        DynValue k = R(i);
        EXPECT_TRUE(ten.Exists(&k));
    }
}

TEST_F(DSHashMap, CreateFromPairsKeepsTheFirstOfRepeatedKeys) {
    // A pair with a null text takes its number as the value; "b" has a text, so its 0 is ignored.
    // The second "a" is dropped, leaving 2 entries.
    const DSMapPair pairs[] = {{"a", 1, nullptr}, {"a", 2, nullptr}, {"b", 0, "text"}};
    int32_t h = DSMap_CreateFromPairs(3, pairs);
    CDS_HashMap* map = DSMap_Get(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Size(), 2);
    DynValue a = S("a"), b = S("b");
    EXPECT_EQ(map->Find(&a)->value.real, 1.0);
    EXPECT_EQ(TextOf(map->Find(&b)->value), "text");
    // No pairs and a null array still yield a valid handle to an empty map.
    EXPECT_EQ(DSMap_Get(DSMap_CreateFromPairs(0, nullptr))->Size(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
