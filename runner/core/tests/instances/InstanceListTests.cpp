#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <random>
#include <string>

#include "core/tests/instances/InstanceFixture.h"

namespace {
namespace KW_LOCAL {

std::vector<CInstance*> Order(const InstanceList& list) {
    std::vector<CInstance*> v;
    for (CInstance* i = list.first; i; i = i->m_pNext) v.push_back(i);
    return v;
}

std::vector<CInstance*> ReverseOrder(const InstanceList& list) {
    std::vector<CInstance*> v;
    for (CInstance* i = list.last; i; i = i->m_pPrevious) v.insert(v.begin(), i);
    return v;
}

// The list's members in order, gaps left out.
std::vector<CInstance*> Members(const InstanceList& list) {
    std::vector<CInstance*> v;
    for (CInstance* i : list.members)
        if (i) v.push_back(i);
    return v;
}

// Each entry is a member exactly once, and each member knows its place.
void ExpectMembersAreTheEntries(const InstanceList& list) {
    std::vector<CInstance*> entries = Order(list), members = Members(list);
    EXPECT_EQ(static_cast<int32_t>(members.size()), list.count);
    for (size_t k = 0; k < list.members.size(); ++k)
        if (CInstance* i = list.members[k]) {
            EXPECT_EQ(i->m_MemberSlot, static_cast<int32_t>(k));
        }
    std::sort(entries.begin(), entries.end());
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, entries);
}

// The plain rule: walk from the first entry and insert before the first greater sort depth.
struct ReferenceList {
    std::list<CInstance*> entries;
    std::map<CInstance*, float> sortDepth;
    void Insert(CInstance* i) {
        auto it = entries.begin();
        while (it != entries.end() && !(sortDepth[*it] > i->m_Depth)) ++it;
        entries.insert(it, i);
        sortDepth[i] = i->m_Depth;
    }
    void Append(CInstance* i) {
        entries.push_back(i);
        sortDepth[i] = i->m_SortDepth;
    }
    void Remove(CInstance* i) { entries.remove(i); }
    std::vector<CInstance*> Order() const { return {entries.begin(), entries.end()}; }
};

// The list under test beside its reference, with the instances listed and those taken out.
struct RandomEntries {
    InstanceList list;
    ReferenceList reference;
    std::vector<CInstance*> listed, unlisted;
    // The members in the order they joined: moving within the list keeps an entry's place.
    std::vector<CInstance*> joined;

    // An instance taken out before, null when there is none.
    CInstance* Reused() {
        if (unlisted.empty()) return nullptr;
        CInstance* i = unlisted.back();
        unlisted.pop_back();
        return i;
    }
    // Lists the instance at the depth given, by insertion or, when appendAt is given, appended
    // with that sort depth.
    void Put(CInstance* i, float depth, const float* appendAt) {
        i->m_Depth = depth;
        if (appendAt) {
            i->m_SortDepth = *appendAt;
            InstanceList_Append(&list, i);
            reference.Append(i);
        } else {
            InstanceList_InsertByDepth(&list, i);
            reference.Insert(i);
        }
        listed.push_back(i);
        joined.push_back(i);
    }
    bool TakeOut(size_t k) {
        CInstance* i = listed[k];
        listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(k));
        reference.Remove(i);
        unlisted.push_back(i);
        joined.erase(std::find(joined.begin(), joined.end(), i));
        return InstanceList_Remove(&list, i);
    }
    // The members are the entries, in the order they joined; those that joined last, `newcomers`,
    // may stand in any order among themselves.
    void ExpectMembers(const std::vector<CInstance*>& newcomers = {}) {
        ExpectMembersAreTheEntries(list);
        const std::vector<CInstance*> members = Members(list);
        ASSERT_EQ(members.size(), joined.size() + newcomers.size());
        EXPECT_TRUE(std::equal(joined.begin(), joined.end(), members.begin()));
        std::vector<CInstance*> last(members.begin() + static_cast<std::ptrdiff_t>(joined.size()), members.end());
        std::vector<CInstance*> expected = newcomers;
        std::sort(last.begin(), last.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(last, expected);
        joined = members;
    }
};

TEST_F(InstanceTest, EqualDepthsKeepInsertionOrder) {
    InstanceList list;
    std::vector<CInstance*> made;
    for (int n = 0; n < 5; ++n) {
        CInstance* i = Make(0, 0, -1);
        i->m_Depth = 10;
        InstanceList_InsertByDepth(&list, i);
        made.push_back(i);
    }
    EXPECT_EQ(Order(list), made);
    EXPECT_EQ(list.count, 5);
}

TEST_F(InstanceTest, InsertionSortsByAscendingDepth) {
    InstanceList list;
    const float depths[] = {5, -3, 5, 100, -3, 0, 5};
    std::vector<CInstance*> made;
    for (float d : depths) {
        CInstance* i = Make(0, 0, -1);
        i->m_Depth = d;
        InstanceList_InsertByDepth(&list, i);
        made.push_back(i);
        EXPECT_EQ(i->m_SortDepth, d);
    }
    std::vector<CInstance*> expected = {made[1], made[4], made[5], made[0], made[2], made[6], made[3]};
    EXPECT_EQ(Order(list), expected);
    EXPECT_EQ(ReverseOrder(list), expected);
    EXPECT_EQ(list.first, made[1]);
    EXPECT_EQ(list.last, made[3]);
}

TEST_F(InstanceTest, RemoveUnlinksAndFixesEnds) {
    InstanceList list;
    CInstance* a = Make(0, 0, -1);
    CInstance* b = Make(0, 0, -1);
    CInstance* c = Make(0, 0, -1);
    for (CInstance* i : {a, b, c}) InstanceList_InsertByDepth(&list, i);
    EXPECT_TRUE(InstanceList_Remove(&list, a));
    EXPECT_EQ(list.first, b);
    EXPECT_TRUE(InstanceList_Remove(&list, c));
    EXPECT_EQ(list.last, b);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(b->m_pPrevious, nullptr);
    EXPECT_EQ(b->m_pNext, nullptr);
    // Not in the list: nothing changes.
    EXPECT_FALSE(InstanceList_Remove(&list, a));
    EXPECT_EQ(list.count, 1);
    // Inserting after the removals still keeps order.
    a->m_Depth = -1;
    InstanceList_InsertByDepth(&list, a);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{a, b}));
}

TEST_F(InstanceTest, InsertingAListedInstanceMovesIt) {
    InstanceList list, other;
    CInstance* a = Make(0, 0, -1);
    CInstance* b = Make(0, 0, -1);
    InstanceList_InsertByDepth(&list, a);
    InstanceList_InsertByDepth(&list, b);
    InstanceList_InsertByDepth(&list, a);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{b, a}));
    EXPECT_EQ(list.count, 2);
    // Moving within the list keeps a's place among the members.
    EXPECT_EQ(Members(list), (std::vector<CInstance*>{a, b}));
    InstanceList_InsertByDepth(&other, a);
    EXPECT_EQ(Order(list), (std::vector<CInstance*>{b}));
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(Members(list), (std::vector<CInstance*>{b}));
    EXPECT_EQ(Members(other), (std::vector<CInstance*>{a}));
    EXPECT_EQ(a->m_pOwnerList, &other);
}

// A walk over the members meets every entry once, in the order they joined, whatever the
// removals and re-sorts since, and fetches ahead only entries still listed.
TEST_F(InstanceTest, MemberWalkMeetsEveryEntryOnceInJoiningOrder) {
    InstanceList list;
    std::vector<CInstance*> joined;
    for (int n = 0; n < 60; ++n) {
        CInstance* i = Make(0, 0, -1);
        i->m_Depth = static_cast<float>((n * 37) % 11);
        InstanceList_InsertByDepth(&list, i);
        joined.push_back(i);
    }
    // Every third leaves; then all that are left change depth and are re-sorted at once; then
    // a few more leave, enough to squeeze the gaps out.
    std::vector<CInstance*> left;
    for (size_t n = 0; n < joined.size(); ++n) {
        if (n % 3 == 0)
            ASSERT_TRUE(InstanceList_Remove(&list, joined[n]));
        else
            left.push_back(joined[n]);
    }
    std::vector<CInstance*> moved = left;
    std::reverse(moved.begin(), moved.end());
    for (CInstance* i : moved) i->m_Depth = -i->m_Depth;
    InstanceList_ReSort(&list, moved.data(), static_cast<int32_t>(moved.size()));
    for (size_t n = 0; n < 12; ++n) ASSERT_TRUE(InstanceList_Remove(&list, left[n * 2]));
    std::vector<CInstance*> expected;
    for (size_t n = 0; n < left.size(); ++n)
        if (n >= 24 || n % 2 == 1) expected.push_back(left[n]);
    std::vector<CInstance*> met;
    std::vector<const void*> fetched;
    InstanceList_ForEachMember(
        &list, [&](const CInstance*, const void* ahead) { fetched.push_back(ahead); },
        [&](CInstance* i) { met.push_back(i); });
    EXPECT_EQ(met, expected);
    EXPECT_FALSE(fetched.empty());
    for (const void* f : fetched)
        EXPECT_NE(std::find(expected.begin(), expected.end(), static_cast<const CInstance*>(f)), expected.end());
    ExpectMembersAreTheEntries(list);
}

// Long random runs of inserts, appends, removals and re-inserts with repeated depths,
// negative zero and not-a-number give exactly the order of the plain walk.
TEST_F(InstanceTest, OrderMatchesThePlainWalkOnRandomRuns) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 100.0f, -100.0f, 7.0f, nan};
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        RandomEntries e;
        const bool withNan = seed == 3 || seed == 4;
        const bool withAppend = seed >= 5;
        const int poolSize = withNan ? 9 : 8;
        for (int step = 0; step < 1500; ++step) {
            int action = static_cast<int>(random() % 10);
            if (action < 5 || e.listed.empty()) {
                CInstance* i = action % 2 == 0 ? e.Reused() : nullptr;
                if (!i) i = Make(0, 0, -1);
                const float depth = pool[random() % static_cast<unsigned>(poolSize)];
                const float sortDepth = action == 4 && withAppend ? pool[random() % 8] : 0.0f;
                e.Put(i, depth, action == 4 && withAppend ? &sortDepth : nullptr);
            } else {
                ASSERT_TRUE(e.TakeOut(random() % e.listed.size()));
            }
            if (step % 50 == 0) {
                ASSERT_EQ(Order(e.list), e.reference.Order()) << "step " << step;
                ASSERT_EQ(ReverseOrder(e.list), e.reference.Order());
                ASSERT_NO_FATAL_FAILURE(e.ExpectMembers());
            }
        }
        ASSERT_EQ(Order(e.list), e.reference.Order());
        EXPECT_EQ(e.list.count, static_cast<int32_t>(e.listed.size()));
    }
}

// Re-sorts of few, many or all entries, mixed with inserts, appends and removals, give the
// order of taking each re-sorted instance out and then inserting each in turn, and so does
// every insert and append that follows them, in both directions of the list.
struct ReSortRun {
    const char* name;
    unsigned seed;
    unsigned oneIn;       // how often a step re-sorts
    unsigned share;       // re-sorts take about one listed entry in `share` (1: all of them)
    bool withNan;         // depths include not-a-number
    bool withAppend;      // some entries are appended
    bool withStrangers;   // re-sorts also take instances of another list and of none
};

class InstanceReSort : public InstanceTest, public ::testing::WithParamInterface<ReSortRun> {};

TEST_P(InstanceReSort, GivesTheOrderOfRemovingThenInsertingEach) {
    const ReSortRun& run = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pool[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 100.0f, -100.0f, 7.0f, 3.0f, -7.5f, nan};
    const unsigned poolSize = run.withNan ? 11 : 10;
    std::mt19937 random(run.seed);
    RandomEntries e;
    InstanceList other;
    std::vector<CInstance*> elsewhere;
    auto depth = [&] { return pool[random() % poolSize]; };
    for (int step = 0; step < 600; ++step) {
        const unsigned action = static_cast<unsigned>(random() % 10);
        std::vector<CInstance*> strangers;
        if (random() % run.oneIn == 0 && !e.listed.empty()) {
            std::vector<CInstance*> moved;
            for (CInstance* i : e.listed)
                if (run.share == 1 || random() % run.share == 0) moved.push_back(i);
            std::shuffle(moved.begin(), moved.end(), random);
            if (run.withStrangers) {
                for (int k = 0; k < 2; ++k)
                    if (CInstance* i = e.Reused()) {
                        moved.push_back(i);
                        e.listed.push_back(i);
                        strangers.push_back(i);
                    }
                if (!elsewhere.empty()) {
                    moved.insert(moved.begin(), elsewhere.back());
                    e.listed.push_back(elsewhere.back());
                    strangers.push_back(elsewhere.back());
                    elsewhere.pop_back();
                }
            }
            for (CInstance* i : moved) i->m_Depth = depth();
            InstanceList_ReSort(&e.list, moved.data(), static_cast<int32_t>(moved.size()));
            for (CInstance* i : moved) e.reference.Remove(i);
            for (CInstance* i : moved) e.reference.Insert(i);
        } else if (action < 4 || e.listed.empty()) {
            CInstance* i = action % 2 == 0 ? e.Reused() : nullptr;
            if (!i) i = Make(0, 0, -1);
            const float sortDepth = pool[random() % 10];
            e.Put(i, depth(), action == 3 && run.withAppend ? &sortDepth : nullptr);
        } else if (action == 4 && run.withStrangers) {
            CInstance* i = Make(0, 0, -1);
            i->m_Depth = depth();
            InstanceList_InsertByDepth(&other, i);
            elsewhere.push_back(i);
        } else {
            ASSERT_TRUE(e.TakeOut(random() % e.listed.size()));
        }
        ASSERT_EQ(Order(e.list), e.reference.Order()) << "step " << step;
        ASSERT_EQ(ReverseOrder(e.list), e.reference.Order()) << "step " << step;
        ASSERT_EQ(e.list.count, static_cast<int32_t>(e.listed.size()));
        ASSERT_EQ(other.count, static_cast<int32_t>(elsewhere.size()));
        for (CInstance* i : e.listed) ASSERT_EQ(i->m_pOwnerList, &e.list);
        // A re-sort moves entries without changing their places among the members.
        ASSERT_NO_FATAL_FAILURE(e.ExpectMembers(strangers)) << "step " << step;
        ASSERT_NO_FATAL_FAILURE(ExpectMembersAreTheEntries(other)) << "step " << step;
    }
}

// A re-sort of many orders depths of every magnitude and sign as the comparison of numbers does:
// infinities, the largest and smallest numbers, subnormal ones, and the two zeros, which are
// equal. Shares of 1 and 2: all entries re-sorted, and half merged with those left.
TEST_F(InstanceTest, ReSortOrdersNumbersOfEveryKind) {
    const float inf = std::numeric_limits<float>::infinity();
    const float kinds[] = {-inf, -std::numeric_limits<float>::max(), -1e30f, -65536.0f, -2.5f, -1.0f, -0.5f,
                           -std::numeric_limits<float>::denorm_min(), -0.0f, 0.0f,
                           std::numeric_limits<float>::denorm_min(), 1e-38f, 0.5f, 1.0f, 1.5f, 256.0f, 1e30f,
                           std::numeric_limits<float>::max(), inf};
    for (unsigned share : {1u, 2u}) {
        SCOPED_TRACE(share);
        std::mt19937 random(share);
        RandomEntries e;
        for (int copy = 0; copy < 3; ++copy)
            for (float d : kinds) e.Put(Make(0, 0, -1), d, nullptr);
        std::vector<CInstance*> moved;
        for (size_t n = 0; n < e.listed.size(); ++n)
            if (share == 1 || n % share == 0) moved.push_back(e.listed[n]);
        std::shuffle(moved.begin(), moved.end(), random);
        for (CInstance* i : moved) i->m_Depth = kinds[random() % std::size(kinds)];
        InstanceList_ReSort(&e.list, moved.data(), static_cast<int32_t>(moved.size()));
        for (CInstance* i : moved) e.reference.Remove(i);
        for (CInstance* i : moved) e.reference.Insert(i);
        EXPECT_EQ(Order(e.list), e.reference.Order());
        EXPECT_EQ(ReverseOrder(e.list), e.reference.Order());
        for (CInstance* i : moved) EXPECT_EQ(std::bit_cast<uint32_t>(i->m_SortDepth), std::bit_cast<uint32_t>(i->m_Depth));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InstanceReSort,
    ::testing::Values(ReSortRun{"all_often", 1, 3, 1, false, false, false},
                      ReSortRun{"all_then_inserts", 2, 12, 1, false, false, false},
                      ReSortRun{"all_then_long_runs_of_inserts", 12, 90, 1, false, false, false},
                      ReSortRun{"all_then_long_runs_with_appends_and_strangers", 13, 60, 1, false, true, true},
                      ReSortRun{"half", 3, 4, 2, false, false, false},
                      ReSortRun{"a_tenth", 4, 4, 10, false, false, false},
                      ReSortRun{"few", 5, 3, 40, false, false, false},
                      ReSortRun{"all_with_appends", 6, 5, 1, false, true, false},
                      ReSortRun{"half_with_appends", 7, 5, 2, false, true, false},
                      ReSortRun{"all_with_nan", 8, 5, 1, true, false, false},
                      ReSortRun{"half_with_nan", 9, 5, 2, true, true, false},
                      ReSortRun{"all_with_strangers", 10, 4, 1, false, false, true},
                      ReSortRun{"half_with_strangers", 11, 4, 2, false, true, true}),
    [](const ::testing::TestParamInfo<ReSortRun>& info) { return std::string(info.param.name); });

// --- instance map ---------------------------------------------------------------------------

struct CountingInstance : CInstance {
    CountingInstance(int32_t id, int* deletions) : CInstance(0, 0, id, -1, false), m_pDeletions(deletions) {}
    ~CountingInstance() override { ++*m_pDeletions; }
    int* m_pDeletions;
};

TEST_F(InstanceTest, FreeAllDeletesEachInstanceOnceAndEmptiesTheMap) {
    ASSERT_EQ(g_InstanceMap.Count(), 0);
    int deletions = 0;
    const int32_t ids[] = {100000, 100512, 100001, 101024, 100511};
    for (int32_t id : ids) InstanceMap_Insert(id, new CountingInstance(id, &deletions));
    EXPECT_EQ(g_InstanceMap.Count(), 5);
    EXPECT_NE(InstanceMap_Find(100512), nullptr);
    EXPECT_EQ(InstanceMap_Find(100002), nullptr);
    InstanceMap_FreeAll();
    EXPECT_EQ(deletions, 5);
    EXPECT_EQ(g_InstanceMap.Count(), 0);
    EXPECT_EQ(InstanceMap_Find(100000), nullptr);
}

TEST_F(InstanceTest, InstanceMapIteratorVisitsEveryInstance) {
    std::vector<CInstance*> made;
    for (int n = 0; n < 20; ++n) {
        CInstance* i = Make(0, 0, -1);
        InstanceMap_Insert(i->m_ID, i);
        made.push_back(i);
    }
    int seen = 0;
    InstanceMapIterator it = InstanceMap_Begin();
    for (CInstance* i = it.Current(); i; i = InstanceMapIterator_Next(&it)) ++seen;
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(it.bucket, -1);
    for (CInstance* i : made) EXPECT_TRUE(InstanceMap_Delete(i->m_ID));
    EXPECT_EQ(g_InstanceMap.Count(), 0);
}

TEST_F(InstanceTest, IdsAreFoundAndTheMapWalkedInItsChainsOrderAfterManyMakesAndRemovals) {
    // A model of the map: its nodes in the order they were inserted. An id finds the earliest
    // node of it still there; a walk visits bucket (id mod 512) after bucket, each bucket's nodes
    // in that order. Ids mostly new (so that thousands share the 512 chains), some repeated.
    struct Node {
        int32_t id;
        CInstance* instance;
    };
    std::vector<Node> model;
    std::vector<std::unique_ptr<CInstance>> made;
    int deletions = 0;
    std::mt19937 rng(150);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto expectFound = [&](int32_t id) {
        CInstance* first = nullptr;
        for (const Node& n : model)
            if (n.id == id) {
                first = n.instance;
                break;
            }
        EXPECT_EQ(InstanceMap_Find(id), first) << "id " << id;
    };
    int32_t next = 100001;
    for (int32_t op = 0; op < 24000 && !HasFailure(); ++op) {
        const size_t what = pick(10);
        if (model.empty() || what < 5) {
            const int32_t id = model.empty() || pick(8) != 0 ? next++ : model[pick(model.size())].id;
            made.push_back(std::make_unique<CountingInstance>(id, &deletions));
            InstanceMap_Insert(id, made.back().get());
            model.push_back({id, made.back().get()});
        } else if (what < 7) {
            // Takes out the id's first node.
            const int32_t id = model[pick(model.size())].id;
            EXPECT_TRUE(InstanceMap_Delete(id));
            model.erase(std::find_if(model.begin(), model.end(), [&](const Node& n) { return n.id == id; }));
        } else if (what < 8) {
            // Takes out one instance's own node, which may follow another of its id.
            const size_t at = pick(model.size());
            EXPECT_TRUE(InstanceMap_DeleteInstance(model[at].instance));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            expectFound(static_cast<int32_t>(100001 + pick(static_cast<size_t>(next - 100001) + 2)));
        }
        if (op % 4000 == 3999) {
            for (const Node& n : model) expectFound(n.id);
            std::vector<CInstance*> walked, expected;
            InstanceMapIterator it = InstanceMap_Begin();
            for (CInstance* i = it.Current(); i; i = InstanceMapIterator_Next(&it)) walked.push_back(i);
            std::vector<Node> byBucket = model;
            std::stable_sort(byBucket.begin(), byBucket.end(),
                             [](const Node& a, const Node& b) { return (a.id & 511) < (b.id & 511); });
            for (const Node& n : byBucket) expected.push_back(n.instance);
            EXPECT_EQ(walked, expected) << "after " << op + 1 << " changes";
            EXPECT_EQ(g_InstanceMap.Count(), static_cast<int32_t>(model.size()));
        }
    }
    EXPECT_GT(model.size(), size_t{4000});
    InstanceMap_Clear(HASH_KEEP_VALUE);
    EXPECT_EQ(InstanceMap_Find(model.front().id), nullptr);
    EXPECT_EQ(deletions, 0);
}

}  // namespace KW_LOCAL
}  // namespace
