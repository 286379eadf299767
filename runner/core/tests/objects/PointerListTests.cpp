// The unique pointer lists against a plain model: a vector searched from its start, as the
// lists answered before they had an index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "core/GlobalTables.h"

namespace {
namespace KW_LOCAL {

// The pointers listed, in order, the nulls of those taken out skipped.
std::vector<void*> Listed(const PointerList& list) {
    std::vector<void*> out;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) out.push_back(list.items[i]);
    return out;
}

struct Model {
    std::vector<void*> items;
    int32_t AddUnique(void* p) {
        auto it = std::find(items.begin(), items.end(), p);
        if (it != items.end()) return static_cast<int32_t>(it - items.begin());
        items.push_back(p);
        return static_cast<int32_t>(items.size()) - 1;
    }
    bool Remove(void* p) {
        auto it = std::find(items.begin(), items.end(), p);
        if (it == items.end()) return false;
        items.erase(it);
        return true;
    }
    bool Contains(void* p) const { return std::find(items.begin(), items.end(), p) != items.end(); }
};

// A list whose pointers keep their own place: each points at its place.
int32_t* PlaceIsThePointee(void* pointer) { return static_cast<int32_t*>(pointer); }

// Random adds, removals and clears over a pool of pointers: every answer, the order and the
// membership of every pointer of the pool match the model's after each operation, for a list
// with an index and for one whose pointers keep their places (which start as leftovers that
// may name any position).
TEST(PointerListModelTest, AnswersAsASearchedVector) {
    const struct {
        const char* name;
        int32_t pool;
        uintptr_t stride;  // pointers of equal low bits crowd the index
        int32_t addWeight, removeWeight;  // out of 100; the rest finds, and one in 500 clears
        int32_t operations;
    } cases[] = {
        {"few pointers, mostly adds", 20, 16, 70, 20, 3000},
        {"many pointers, mostly adds", 3000, 16, 80, 10, 20000},
        {"many pointers, as many removals", 2000, 16, 45, 45, 20000},
        {"page-aligned pointers", 1500, 4096, 60, 30, 20000},
        {"removal-heavy", 500, 64, 30, 60, 10000},
    };
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        const auto& c = cases[run / 2];
        const bool kept = run % 2 == 1;
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(kept ? "places kept by the pointers" : "an index");
        std::mt19937 random(12345);
        PointerList list;
        list.Init(GLOBAL_POINTER_LIST_START);
        Model model;
        std::vector<void*> pool;
        std::vector<int32_t> places(static_cast<size_t>(c.pool));
        std::uniform_int_distribution<int32_t> pick(0, c.pool - 1), percent(0, 99), rare(0, 499);
        if (kept) {
            list.placeOf = PlaceIsThePointee;
            for (int32_t& place : places) place = pick(random) - 1;
            for (int32_t& place : places) pool.push_back(&place);
        } else {
            for (int32_t i = 0; i < c.pool; ++i)
                pool.push_back(reinterpret_cast<void*>(uintptr_t{0x100000} + c.stride * i));
        }
        for (int32_t op = 0; op < c.operations; ++op) {
            void* p = pool[static_cast<size_t>(pick(random))];
            const int32_t roll = percent(random);
            if (rare(random) == 0) {
                list.Clear();
                model.items.clear();
            } else if (roll < c.addWeight) {
                ASSERT_EQ(list.AddUnique(p), model.AddUnique(p)) << "operation " << op;
            } else if (roll < c.addWeight + c.removeWeight) {
                ASSERT_EQ(list.Remove(p), model.Remove(p)) << "operation " << op;
            } else {
                ASSERT_EQ(list.Contains(p), model.Contains(p)) << "operation " << op;
            }
            ASSERT_EQ(list.Size(), static_cast<int32_t>(model.items.size())) << "operation " << op;
            if (op % 997 == 0) {
                ASSERT_EQ(Listed(list), model.items) << "operation " << op;
                for (void* q : pool) ASSERT_EQ(list.Contains(q), model.Contains(q)) << "operation " << op;
            }
        }
        EXPECT_EQ(Listed(list), model.items);
        list.Free();
    }
}

// Taking pointers out from the front, the middle and the back: the rest keep their order and
// the index each is answered with is its place among those left, also for a pointer behind a
// null and for a new one appended after nulls.
TEST(PointerListModelTest, RemovalsKeepOrderAndIndexes) {
    int slots[8] = {};
    PointerList list;
    list.Init(4);
    for (int& s : slots) list.AddUnique(&s);
    EXPECT_EQ(list.capacity, 8);
    const struct {
        int removed;
        std::vector<int> left;  // slots left, in order
    } steps[] = {
        {3, {0, 1, 2, 4, 5, 6, 7}},
        {0, {1, 2, 4, 5, 6, 7}},
        {7, {1, 2, 4, 5, 6}},
        {5, {1, 2, 4, 6}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.removed);
        EXPECT_TRUE(list.Remove(&slots[step.removed]));
        EXPECT_FALSE(list.Contains(&slots[step.removed]));
        std::vector<void*> expected;
        for (int k : step.left) expected.push_back(&slots[k]);
        EXPECT_EQ(Listed(list), expected);
        for (size_t k = step.left.size(); k-- > 0;) EXPECT_EQ(list.AddUnique(&slots[step.left[k]]), static_cast<int32_t>(k));
    }
    // A new pointer goes last; a removed one comes back last.
    int extra = 0;
    EXPECT_EQ(list.AddUnique(&extra), 4);
    EXPECT_EQ(list.AddUnique(&slots[3]), 5);
    EXPECT_EQ(Listed(list), (std::vector<void*>{&slots[1], &slots[2], &slots[4], &slots[6], &extra, &slots[3]}));
    // A null is never listed.
    EXPECT_EQ(list.AddUnique(nullptr), -1);
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(list.Size(), 6);
    list.Free();
}

// Emptying forgets every pointer at once, however many times it happens.
TEST(PointerListModelTest, ClearForgetsEveryPointer) {
    std::vector<int> slots(100);
    PointerList list;
    list.Init(GLOBAL_POINTER_LIST_START);
    for (int round = 0; round < 50; ++round) {
        const int n = round % 2 ? 100 : 3;
        for (int i = 0; i < n; ++i) ASSERT_EQ(list.AddUnique(&slots[static_cast<size_t>(i)]), i);
        list.Clear();
        EXPECT_EQ(list.Size(), 0);
        for (int& s : slots) ASSERT_FALSE(list.Contains(&s));
        ASSERT_EQ(list.AddUnique(&slots[50]), 0);
        list.Clear();
    }
    list.Free();
}

}  // namespace KW_LOCAL
}  // namespace
