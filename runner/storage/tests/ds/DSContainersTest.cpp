// Stacks, queues, lists and priority queues as containers.
#include <random>

#include "storage/DSContainers.h"
#include "storage/DSValue.h"
#include "storage/tests/ds/DSTestSupport.h"

namespace {
namespace KW_LOCAL {

// Drives the list, stack, queue and priority queue directly and checks contents, capacities,
// indexes and reference counts after each kind of change. Values go in by pointer and come back as
// pointers into the container's storage, with null for a missing element, so several tests look at
// how long such a pointer or a string reference lasts. Sorting is checked against a plain
// insertion sort kept here as the reference. Find and sort depend on a tolerance set outside the
// containers.
class DSContainers : public DSTest {};

TEST_F(DSContainers, ListCapacityGrowsBy16ThenByAnEighth) {
    CDS_List list;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        DynValue v = R(i);
        list.Add(&v);
        // A capacity is recorded when it changes, not for every add.
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    // Up to 128 the step is 16. From there it is an eighth, rounded down: 128 + 16 = 144, 144 + 18
    // = 162, 162 + 20 = 182, 182 + 22 = 204.
    EXPECT_EQ(capacities, (std::vector<int32_t>{16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204}));
    EXPECT_EQ(list.Size(), 200);
    EXPECT_EQ(list.GetItem(199)->real, 199.0);
}

// Insert accepts positions from 0 to the count, while Replace and Delete need an existing element.
// Set alone may go past the end: it grows the list and fills the gap with real zeros.
TEST_F(DSContainers, ListPositionsOutsideTheListAreIgnored) {
    CDS_List list;
    DynValue a = R(1), b = R(2);
    list.Add(&a);
    list.Insert(1, &b);  // at count: appends
    EXPECT_EQ(list.Size(), 2);
    list.Insert(3, &b);  // past count: nothing
    list.Insert(-1, &b);
    list.Replace(2, &a);
    list.Delete(2);
    list.Delete(-1);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_TRUE(list.Set(5, &a));  // count + 3: the list grows to 6
    EXPECT_EQ(list.Size(), 6);
    EXPECT_EQ(list.GetItem(3)->kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(list.GetItem(3)->real, 0.0);
    EXPECT_FALSE(list.Set(-1, &a));
    EXPECT_FALSE(list.Set(DS_MAX_ELEMENTS, &a));  // refused before any allocation
    EXPECT_EQ(list.Size(), 6);
}

TEST_F(DSContainers, AddingAStoredValueWhileTheStorageGrows) {
    CDS_List list;
    CDS_Stack stack;
    DynValue s = S("again");
    list.Add(&s);
    stack.Push(&s);
    for (int i = 0; i < 40; ++i) {
        // The argument points into the list's own storage. Growing or shifting that storage may
        // invalidate the pointer, so the value has to be secured before the elements move.
        list.Add(list.GetItem(0));
        list.Insert(0, list.GetItem(list.Size() - 1));
        stack.Push(stack.Top());
    }
    // One first value plus two for each of 40 rounds: 81, so the last index is 80.
    EXPECT_EQ(list.Size(), 81);
    EXPECT_EQ(TextOf(*list.GetItem(80)), "again");
    EXPECT_EQ(TextOf(*stack.Top()), "again");
}

TEST_F(DSContainers, ListDeleteClosesTheGapAndReleasesTheValue) {
    CDS_List list;
    DynValue s = S("gone");
    DynValue keep = R(7);
    list.Add(&s);
    list.Add(&keep);
    // Taken after the add, so the count includes the list's reference; the delete must drop
    // exactly that one.
    int32_t refs = s.str->refCount;
    list.Delete(0);
    EXPECT_EQ(s.str->refCount, refs - 1);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(list.GetItem(0)->real, 7.0);
}

struct FindCase {
    const char* what;
    double stored;
    double precision;
    int32_t expected;
};

// Both sides are compared as singles. 1.00000001 rounds to 1 and is found even under 1e-8, whereas
// 1.0000001 rounds to about 1.00000012, and that difference of 1.2e-7 is too large. A plain
// difference of 0.4 passes under 0.5.
TEST_F(DSContainers, ListFindIndexUsesThePrecisionAtSinglePrecision) {
    const FindCase cases[] = {
        {"1.00000001 under 1e-8", 1.00000001, 1e-08, 0},
        {"1.000000001 under 1e-6", 1.000000001, 0.000001, 0},
        {"1.0000001 under 1e-8", 1.0000001, 1e-08, -1},
        {"1.4 under 0.5", 1.4, 0.5, 0},
    };
    for (const FindCase& c : cases) {
        // The precision is not a property of the list, so it is set before the search for each
        // row.
        DS_SetPrecisionValue(c.precision);
        CDS_List list;
        DynValue stored = R(c.stored), wanted = R(1.0);
        list.Add(&stored);
        EXPECT_EQ(list.FindIndex(&wanted), c.expected) << c.what;
    }
}

TEST_F(DSContainers, ListSortPutsRealsBeforeStrings) {
    CDS_List list;
    for (DynValue v : {R(3), S("b"), R(1), S("a")}) list.Add(&v);
    list.Sort(true);
    EXPECT_EQ(list.GetItem(0)->real, 1.0);
    EXPECT_EQ(list.GetItem(1)->real, 3.0);
    EXPECT_EQ(TextOf(*list.GetItem(2)), "a");
    EXPECT_EQ(TextOf(*list.GetItem(3)), "b");
}

TEST_F(DSContainers, ListSortDescendingReversesEqualRuns) {
    // 2 and 2 + 1e-12 are the same single: equal for the sort, told apart by their bits.
    CDS_List list;
    const double first = 2.0, second = 2.0 + 1e-12;
    for (DynValue v : {R(first), R(1), R(second)}) list.Add(&v);
    list.Sort(false);
    EXPECT_EQ(list.GetItem(0)->real, second);
    EXPECT_EQ(list.GetItem(1)->real, first);
    EXPECT_EQ(list.GetItem(2)->real, 1.0);
    // This sorts the descending result, not the original order. That is why second still stands
    // before first: the ascending sort leaves the equal pair as it finds it.
    list.Sort(true);
    EXPECT_EQ(list.GetItem(0)->real, 1.0);
    EXPECT_EQ(list.GetItem(1)->real, second);  // ascending keeps the order of equal values
    EXPECT_EQ(list.GetItem(2)->real, first);
}

// The list's order is defined by insertion with adjacent exchanges; the sort must give the
// same result on any content, including kinds that do not order consistently.
std::vector<DynValue> ReferenceSort(std::vector<DynValue> v, bool ascending) {
    for (size_t i = 1; i < v.size(); ++i) {
        for (size_t n = i; n >= 1; --n) {
            int c = DS_Compare(&v[n - 1], &v[n]);
            // Ascending keeps exchanging while the left value is greater. Descending keeps
            // exchanging while it is not greater, which includes equal values, so a run of equals
            // ends up reversed.
            if ((c > 0) != ascending) break;
            std::swap(v[n - 1], v[n]);
        }
    }
    return v;
}

TEST_F(DSContainers, ListSortMatchesTheInsertionOrderOnAnyContent) {
    // The fixed seed gives the same sequence on every run, so a reported round can be reproduced.
    std::mt19937 rng(7);
    const char* texts[] = {"a", "b", "ab", "\xC3\xA9", ""};
    for (int round = 0; round < 60; ++round) {
        int mode = round % 3;  // 0 reals only, 1 reals and strings, 2 with undefined and bools
        std::vector<DynValue> values;
        int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            int pick = static_cast<int>(rng() % 10);
            if (mode >= 1 && pick < 3) {
                values.push_back(S(texts[rng() % 5]));
            } else if (mode == 2 && pick == 3) {
                values.push_back(Undef());
            } else if (mode == 2 && pick == 4) {
                values.push_back(Bool(rng() % 2));
            } else {
                // Small integers with tiny offsets: many values equal under the tolerance.
                values.push_back(R(static_cast<double>(rng() % 5) + (rng() % 3) * 1e-12 + (rng() % 2) * 1e-9));
            }
        }
        for (bool ascending : {true, false}) {
            CDS_List list;
            // The list is filled anew for each direction, so both sorts start from the same order
            // as the reference.
            for (const DynValue& v : values) list.Add(&v);
            list.Sort(ascending);
            std::vector<DynValue> expected = ReferenceSort(values, ascending);
            for (int i = 0; i < n; ++i) {
                const DynValue* got = list.GetItem(i);
                ASSERT_EQ(got->kind, expected[i].kind) << "round " << round << " at " << i;
                // Bits are compared instead of the sort's own notion of equality: 1 and 1 + 1e-12
                // compare equal there, yet swapping them must be noticed.
                ASSERT_EQ(got->bits, expected[i].bits) << "round " << round << " at " << i;
            }
        }
    }
}

TEST_F(DSContainers, ListShuffleKeepsEveryValue) {
    CDS_List list;
    for (int i = 0; i < 50; ++i) {
        DynValue v = R(i);
        list.Add(&v);
    }
    list.Shuffle();
    std::vector<int> seen(50, 0);
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        int v = static_cast<int>(list.GetItem(i)->real);
        // Counting each value shows both losses and duplicates: one missing leaves a 0, one
        // repeated gives a 2.
        seen[v]++;
        moved |= v != i;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(seen, std::vector<int>(50, 1));
}

TEST_F(DSContainers, StackPopsInReverseOrder) {
    CDS_Stack stack;
    for (int i = 1; i <= 3; ++i) {
        DynValue v = R(i);
        stack.Push(&v);
    }
    EXPECT_EQ(stack.Top()->real, 3.0);
    EXPECT_EQ(stack.Pop()->real, 3.0);
    EXPECT_EQ(stack.Pop()->real, 2.0);
    EXPECT_EQ(stack.Pop()->real, 1.0);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_TRUE(stack.Empty());
}

// Pop lowers the count but leaves the value in its slot, so the returned pointer stays usable and
// the string keeps its reference. The next Push into that slot releases it.
TEST_F(DSContainers, StackKeepsPoppedStringsAliveUntilOverwritten) {
    CDS_Stack stack;
    DynValue s = S("x");
    stack.Push(&s);
    int32_t refs = s.str->refCount;
    EXPECT_EQ(TextOf(*stack.Pop()), "x");
    DynValue r = R(1);
    stack.Push(&r);  // overwrites the popped slot
    EXPECT_EQ(s.str->refCount, refs - 1);
}

TEST_F(DSContainers, QueueMovesLiveValuesDownWhenMostSlotsLieBeforeTheHead) {
    CDS_Queue queue;
    for (int i = 0; i < 20; ++i) {
        DynValue v = R(i);
        queue.Enqueue(&v);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(queue.Dequeue()->real, i);
    // 16 dequeued slots are not yet enough, as the count must exceed 16.
    EXPECT_EQ(queue.HeadIndex(), 16);
    EXPECT_EQ(queue.Dequeue()->real, 16.0);  // the 17th: 17 > 16 and 17 > 20 / 2
    // The three live values 17, 18 and 19 move to slots 0 to 2, which puts the tail at 3. The
    // value just returned must stay readable despite the move.
    EXPECT_EQ(queue.HeadIndex(), 0);
    EXPECT_EQ(queue.TailIndex(), 3);
    EXPECT_EQ(queue.Head()->real, 17.0);
    EXPECT_EQ(queue.Tail()->real, 19.0);
}

TEST_F(DSContainers, QueueCopyTakesEverySlotUpToTheCapacity) {
    CDS_Queue queue;
    for (int i = 0; i < 16; ++i) {
        DynValue v = R(i);
        queue.Enqueue(&v);
    }
    // The case under test needs a full queue: the tail index is one past the last slot, so a copy
    // that stopped a slot early would lose the value 15.
    ASSERT_EQ(queue.TailIndex(), queue.Capacity());
    CDS_Queue copy;
    copy.Copy(&queue);
    EXPECT_EQ(copy.Size(), 16);
    EXPECT_EQ(copy.Tail()->real, 15.0);
}

// The entries are 10, 11 and 12 with priorities 5, 1 and 1. The minimum is the earlier of the two
// equal ones, 11 at position 1. Deleting it fills the hole with the last entry, value and priority
// together, so the order of entries is not kept.
TEST_F(DSContainers, PriorityFindsTheFirstOfEqualPrioritiesAndMovesTheLastEntryIn) {
    CDS_Priority pq;
    const double priorities[] = {5, 1, 1};
    for (int i = 0; i < 3; ++i) {
        DynValue v = R(10 + i), p = R(priorities[i]);
        pq.Add(&v, &p);
    }
    EXPECT_EQ(pq.FindMin()->real, 11.0);
    EXPECT_EQ(pq.FindMax()->real, 10.0);
    DynValue out = R(-1);
    pq.DeleteMin(&out);
    EXPECT_EQ(out.real, 11.0);
    EXPECT_EQ(pq.Size(), 2);
    EXPECT_EQ(pq.Values()[1].real, 12.0);  // the last entry now sits in position 1
    EXPECT_EQ(pq.Priorities()[1].real, 1.0);
}

TEST_F(DSContainers, PriorityOperationsOnAnEmptyQueue) {
    CDS_Priority pq;
    DynValue out;
    // The result slot starts with a string so that the delete has something to release before it
    // stores the real 0 for an empty queue.
    DynValue_InitString(&out, "x");  // released by the delete
    pq.DeleteMax(&out);
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(out.real, 0.0);
    EXPECT_EQ(pq.FindMin(), nullptr);
    DynValue v = R(1);
    EXPECT_EQ(pq.FindPriority(&v), nullptr);
    // Deleting or changing a value that is not there does nothing.
    pq.DeleteValue(&v);
    pq.ChangePriority(&v, &v);
    EXPECT_TRUE(pq.Empty());
}

TEST_F(DSContainers, PriorityChangeAndDeleteByValue) {
    CDS_Priority pq;
    for (int i = 0; i < 4; ++i) {
        DynValue v = R(i), p = R(i);
        pq.Add(&v, &p);
    }
    DynValue two = R(2), high = R(100);
    // Entries start with priority equal to value, so 3 is the maximum. Raising 2 to 100 puts it on
    // top, and deleting it brings 3 back.
    pq.ChangePriority(&two, &high);
    EXPECT_EQ(pq.FindMax()->real, 2.0);
    EXPECT_EQ(pq.FindPriority(&two)->real, 100.0);
    pq.DeleteValue(&two);
    EXPECT_EQ(pq.Size(), 3);
    EXPECT_EQ(pq.FindMax()->real, 3.0);
}

TEST_F(DSContainers, CopyingAContainerOntoItselfKeepsItsValues) {
    CDS_List list;
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority pq;
    DynValue s = S("kept");
    list.Add(&s);
    stack.Push(&s);
    queue.Enqueue(&s);
    // The same string serves as value and as priority, so both arrays hold a reference that the
    // self-copy must preserve.
    pq.Add(&s, &s);
    // A copy that cleared its target first would destroy its own source here.
    list.Copy(&list);
    stack.Copy(&stack);
    queue.Copy(&queue);
    pq.Copy(&pq);
    EXPECT_EQ(TextOf(*list.GetItem(0)), "kept");
    EXPECT_EQ(TextOf(*stack.Top()), "kept");
    EXPECT_EQ(TextOf(*queue.Head()), "kept");
    EXPECT_EQ(TextOf(*pq.FindMin()), "kept");
}

}  // namespace KW_LOCAL
}  // namespace
