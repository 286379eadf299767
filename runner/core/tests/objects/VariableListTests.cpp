/*
 * These tests check a variable list that files entries in hash buckets under an integer id, a text
 * name or a DynValue key. Most of them store reals through Set and SetById, then look at the
 * result from outside through Get and the Find calls, and from inside through bucket order, string
 * reference counts and the shared entry pool. Ids 64 apart land in the same bucket and a new entry
 * goes to its front, which the order checks rely on. The pool and the flag for unset reads are
 * globals shared by all lists, so the tests compare pool sizes relatively and put the flag back.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "core/CRC32.h"
#include "core/VariableList.h"
#include "core/tests/objects/VariableListValues.h"
#include "core/tests/support/TestExit.h"

namespace {
namespace KW_LOCAL {

class VariableListTest : public VariableListValues {
protected:
    // The flag is global and AbsentIdReadsPerTheOptionsFlag leaves it true, so without this reset
    // later tests would see failing reads.
    void TearDown() override { g_UnsetVariableReadFails = false; }

    // Walks one chain from its head, so the result is newest first. It reads key.i32 without
    // asking what kind of key the entry has, so use it only on buckets that hold id entries.
    static std::vector<int32_t> BucketIds(const CVariableList& list, int bucket) {
        std::vector<int32_t> ids;
        for (VariableListEntry* e = list.BucketHead(bucket); e; e = e->next) ids.push_back(e->key.i32);
        return ids;
    }
    CVariableList m_List;
};

// 3 and 67 differ by 64 and so share bucket 3. The later id sits in front, and removing 3
// therefore unlinks the tail of the chain while the head has to stay reachable.
TEST_F(VariableListTest, IdsSharingABucketStayApartAndRemovalKeepsTheOther) {
    Set(m_List, 3, 30.0);
    Set(m_List, 67, 670.0);
    EXPECT_EQ(m_List.Count(), 2);
    EXPECT_EQ(BucketIds(m_List, 3), (std::vector<int32_t>{67, 3}));
    EXPECT_EQ(Get(m_List, 3), 30.0);
    EXPECT_EQ(Get(m_List, 67), 670.0);

    m_List.Remove(m_List.FindById(3));
    EXPECT_EQ(m_List.Count(), 1);
    EXPECT_FALSE(m_List.HasId(3));
    ASSERT_TRUE(m_List.HasId(67));
    EXPECT_EQ(Get(m_List, 67), 670.0);
}

// A missing id is not left unanswered: either way the output becomes a real. With the flag off the
// read succeeds with 0.0; with it on the read returns false but still writes a value.
TEST_F(VariableListTest, AbsentIdReadsPerTheOptionsFlag) {
    struct Case {
        bool failsOption;
        bool result;
        double value;
    };
    const Case cases[] = {{false, true, 0.0}, {true, false, 12345678.9}};
    for (const Case& c : cases) {
        g_UnsetVariableReadFails = c.failsOption;
        DynValue out;
        // Starts as a string so that the kind check below proves the read replaced the old
        // content.
        DynValue_InitString(&out, "old");
        EXPECT_EQ(m_List.GetById(100001, ARRAY_INDEX_NONE, &out), c.result);
        EXPECT_EQ(out.Kind(), VALUE_REAL);
        EXPECT_EQ(out.real, c.value);
    }
}

// Writing element 2 of an id that does not exist yet creates the entry with an array value.
// Element 5 lies past the end, so reading it fails and sets ArrayBoundsError. Element 1 was never
// written but lies inside the array, so reading it succeeds.
TEST_F(VariableListTest, SetByIdWithAnElementMakesAnArray) {
    DynValue v = DynValue_Real(9.0);
    m_List.SetById(100002, ArrayIndex(0, 2), &v);
    VariableListEntry* e = m_List.FindById(100002);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value.Kind(), VALUE_ARRAY);
    DynValue out = DynValue_Real(0.0);
    EXPECT_TRUE(m_List.GetById(100002, ArrayIndex(0, 2), &out));
    EXPECT_EQ(out.real, 9.0);
    EXPECT_FALSE(m_List.GetById(100002, ArrayIndex(0, 5), &out));
    EXPECT_TRUE(ArrayBoundsError.failed);
    // The next access clears the failure record.
    EXPECT_TRUE(m_List.GetById(100002, ArrayIndex(0, 1), &out));
    EXPECT_FALSE(ArrayBoundsError.failed);
    // The last read replaced the real with whatever an unwritten element holds, so the output is
    // freed like any other value.
    DynValue_Free(&out);
}

TEST_F(VariableListTest, NamedEntriesAreFoundByTextAndNeverById) {
    VariableListEntry* named = VariableListEntry_NewNamed(&g_VariableEntryPool, "speed");
    m_List.Insert(named);
    EXPECT_EQ(named->hash, CRC32_String("speed"));
    EXPECT_EQ(m_List.FindByName("speed"), named);
    // Lookup by name is case sensitive.
    EXPECT_EQ(m_List.FindByName("Speed"), nullptr);
    // A name key in the bucket of the id equal to the low word of its text pointer: the
    // pointer's half must not pass for that variable id.
    VariableListEntry* clash = VariableListEntry_NewNamed(&g_VariableEntryPool, "clash");
    int32_t lowWord = clash->key.i32;
    // Must be changed before Insert, which files the entry by its hash. With the hash equal to
    // lowWord, the bucket and the low half of the key both match the id, so only a check of the
    // key's kind can tell them apart.
    clash->hash = static_cast<uint32_t>(lowWord);
    m_List.Insert(clash);
    EXPECT_EQ(m_List.FindById(lowWord), nullptr);
    EXPECT_FALSE(m_List.HasId(lowWord));
}

// A lookup kept for the next answers what a fresh lookup would after every kind of change of
// the list: entries added (also under other names), removed (and their records used again by
// another list), the list cleared or copied over, or freed and another made in its place.
TEST_F(VariableListTest, AKeptLookupAnswersAsAFreshOneAfterTheListChanges) {
    const uint32_t hash = CRC32_String("speed");
    struct Case {
        const char* what;
        // Changes the list (which held "speed" when the lookup was kept); answers the list to look in.
        CVariableList* (*change)(CVariableList* list, CVariableList* other);
    };
    // Static, so the case lambdas can use it without capturing it. A lambda with a capture would
    // not convert to the plain function pointer in Case.
    static const auto nameIn = [](CVariableList& list, const char* name) {
        VariableListEntry* e = VariableListEntry_NewNamed(&g_VariableEntryPool, name);
        list.Insert(e);
    };
    const Case cases[] = {
        {"nothing", [](CVariableList* list, CVariableList*) { return list; }},
        {"another name added", [](CVariableList* list, CVariableList*) { nameIn(*list, "slow"); return list; }},
        {"the name added again in front", [](CVariableList* list, CVariableList*) { nameIn(*list, "speed"); return list; }},
        {"the entry removed and its record taken by another list",
         [](CVariableList* list, CVariableList* other) {
             // Order matters: Remove puts the record at the head of the pool and the next new
             // entry takes it from there. The kept pointer then leads to a live entry with the
             // right name and hash, but in the other list.
             list->Remove(list->FindByName("speed"));
             nameIn(*other, "speed");
             return list;
         }},
        {"the list cleared", [](CVariableList* list, CVariableList*) { list->Clear(); return list; }},
        {"the list copied over from one without the name",
         [](CVariableList* list, CVariableList*) {
             // Despite its name this list holds "slow". It is destroyed when the lambda returns,
             // so the target has to own its copies.
             CVariableList empty;
             nameIn(empty, "slow");
             list->CopyFrom(&empty);
             return list;
         }},
        {"the list freed and another made in its place",
         [](CVariableList* list, CVariableList*) {
             // The new list has the same address as the old one, so comparing list addresses is
             // not enough to notice that a kept lookup is out of date.
             list->~CVariableList();
             return new (list) CVariableList();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVariableList other;
        // Raw storage rather than a plain local, because one case ends the list's lifetime and
        // builds another in the same bytes.
        alignas(CVariableList) unsigned char place[sizeof(CVariableList)];
        auto* list = new (place) CVariableList();
        nameIn(*list, "speed");
        VariableListLookup kept;
        // The first call fills the kept lookup while the name is present. Each change then runs
        // against a lookup that really holds an answer.
        EXPECT_EQ(list->FindByName("speed", hash, &kept), list->FindByName("speed"));
        list = c.change(list, &other);
        EXPECT_EQ(list->FindByName("speed", hash, &kept), list->FindByName("speed"));
        // Asked twice: the first call after the change has to notice it, and the second checks
        // what that call kept, including the answer that the name is absent.
        EXPECT_EQ(list->FindByName("speed", hash, &kept), list->FindByName("speed"));
        // A list made with placement new is not destroyed by leaving the scope, so its entries are
        // given up here by hand.
        list->~CVariableList();
    }
}

// The probe is a string initialised separately from the key, so a match shows that the values are
// compared. The real 5.0 checks that a key of another kind finds nothing.
TEST_F(VariableListTest, KeyedEntriesMatchByValueEquality) {
    DynValue key;
    DynValue_InitString(&key, "k");
    VariableListEntry* e = VariableListEntry_NewKeyed(&g_VariableEntryPool, &key);
    m_List.Insert(e);
    DynValue probe;
    DynValue_InitString(&probe, "k");
    EXPECT_EQ(m_List.FindByKey(&probe), e);
    DynValue other = DynValue_Real(5.0);
    EXPECT_EQ(m_List.FindByKey(&other), nullptr);
    DynValue_Free(&probe);
    DynValue_Free(&key);
}

TEST_F(VariableListTest, InitKeyValueCopiesBothAndHashesTheKey) {
    DynValue key = DynValue_Real(42.0);
    DynValue value;
    DynValue_InitString(&value, "v");
    VariableListEntry* e = VariableListEntry_NewKeyed(&g_VariableEntryPool, &key);
    // Drops the key that NewKeyed stored, since InitKeyValue fills in both key and value afresh.
    DynValue_Free(&e->key);
    e->InitKeyValue(&key, &value);
    EXPECT_EQ(e->hash, static_cast<uint32_t>(DynValue_Hash(&key)));
    EXPECT_EQ(value.str->refCount, 2);
    // This entry never joined a list, so the test has to release it. The string's count goes from
    // 1 to 2 when the entry copies it and back to 1 here.
    VariableListEntry_Release(e);
    EXPECT_EQ(value.str->refCount, 1);
    DynValue_Free(&value);
}

// The pool works as a stack: the entry released last is its head and is the next one handed out.
// That is why id 6 gets the very record that id 5 had.
TEST_F(VariableListTest, ReleasedEntriesAreRecycled) {
    Set(m_List, 5, 1.0);
    VariableListEntry* e = m_List.FindById(5);
    // Measured while the entry is in use, so the check does not depend on how many records earlier
    // tests left in the pool.
    int32_t pooled = VariableListEntry_PoolSize();
    m_List.Remove(e);
    EXPECT_EQ(VariableListEntry_PoolSize(), pooled + 1);
    EXPECT_EQ(g_VariableEntryPool, e);
    Set(m_List, 6, 2.0);
    EXPECT_EQ(m_List.FindById(6), e);
    EXPECT_EQ(VariableListEntry_PoolSize(), pooled);
}

// Both lists hold id 3 in the same bucket, so Remove has to look for the entry itself. Matching by
// id would take out the wrong one and spoil a count.
TEST_F(VariableListTest, RemovingAnEntryOfAnotherListChangesNothing) {
    CVariableList other;
    Set(other, 3, 1.0);
    Set(m_List, 3, 2.0);
    m_List.Remove(other.FindById(3));
    EXPECT_EQ(m_List.Count(), 1);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(Get(other, 3), 1.0);
}

TEST_F(VariableListTest, ClearEmptiesAndReleasesValues) {
    DynValue text;
    DynValue_InitString(&text, "t");
    m_List.SetById(1, ARRAY_INDEX_NONE, &text);
    Set(m_List, 2, 2.0);
    ASSERT_EQ(text.str->refCount, 2);
    m_List.Clear();
    EXPECT_EQ(m_List.Count(), 0);
    EXPECT_EQ(text.str->refCount, 1);
    for (int b = 0; b < VARIABLE_LIST_BUCKETS; ++b) EXPECT_EQ(m_List.BucketHead(b), nullptr);
    DynValue_Free(&text);
}

// The copy walks each source chain from its head and inserts at the front, which turns 131, 67, 3
// into 3, 67, 131. Id 99 disappears because the old content is dropped first.
TEST_F(VariableListTest, CopyFromReversesOrderWithinABucketAndCopiesValues) {
    CVariableList source;
    Set(source, 3, 1.0);
    Set(source, 67, 2.0);
    Set(source, 131, 3.0);
    DynValue text;
    DynValue_InitString(&text, "shared");
    source.SetById(10, ARRAY_INDEX_NONE, &text);
    Set(m_List, 99, 9.0);

    m_List.CopyFrom(&source);
    EXPECT_EQ(m_List.Count(), 4);
    EXPECT_FALSE(m_List.HasId(99));
    EXPECT_EQ(BucketIds(source, 3), (std::vector<int32_t>{131, 67, 3}));
    EXPECT_EQ(BucketIds(m_List, 3), (std::vector<int32_t>{3, 67, 131}));
    EXPECT_EQ(Get(m_List, 67), 2.0);
    // One reference each for the local value, the source list and the copy: the string is shared,
    // not duplicated.
    EXPECT_EQ(text.str->refCount, 3);
    DynValue_Free(&text);
}

TEST_F(VariableListTest, IteratorVisitsBucketsInOrderNewestFirst) {
    const int32_t ids[] = {64, 1, 0, 65, 63};
    for (int32_t id : ids) Set(m_List, id, id);
    std::vector<int32_t> seen;
    for (BucketIterator it = BucketIterator_Begin(&m_List); it.current; BucketIterator_Next(&it)) seen.push_back(it.current->key.i32);
    // Bucket 0 gives 0 before 64 because 0 was added later, bucket 1 gives 65 before 1 for the
    // same reason, and bucket 63 comes last.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 64, 65, 1, 63}));
    CVariableList empty;
    // An empty list starts with a null current, so the loop form above runs zero times without a
    // special case.
    EXPECT_EQ(BucketIterator_Begin(&empty).current, nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
