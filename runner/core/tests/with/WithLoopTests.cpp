// With-blocks: which instances the body visits, in which order, and self and other around it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "core/Variables.h"
#include "core/WithLoop.h"
#include "core/tests/testgame/TestWorld.h"

namespace {
namespace KW_LOCAL {

class WithTest : public ::testing::Test {
protected:
    WithTest() : world(1) {
        world.AddObject(0, "obj_a");
        world.AddObject(1, "obj_child", 0);
        world.AddObject(2, "obj_b");
        self = world.Make(2);  // the instance running the code
        other = world.Make(2);
    }

    // Runs the compiled loop over a target; answers the instances the body saw as self, and
    // checks that other is the entering self inside the body.
    std::vector<CInstance*> Visit(int32_t target, void (*body)(TestWorld&, CInstance*) = nullptr) {
        std::vector<CInstance*> seen;
        CInstance* const entering = self;
        WithIterator it;
        if (WithIterator_Begin(&it, &self, &other, target) > 0) {
            do {
                EXPECT_EQ(other, entering);
                seen.push_back(self);
                if (body) body(world, self);
            } while (WithIterator_Next(&it, &self));
        }
        WithIterator_End(&it, &self, &other);
        return seen;
    }

    TestWorld world;
    CInstance* self;
    CInstance* other;
};

TEST_F(WithTest, AllVisitsTheActiveListBackwards) {
    // A fresh world so that only A, B and C stand in the active list.
    TestWorld room(1);
    room.AddObject(0, "obj");
    CInstance* a = room.Make(0);
    CInstance* b = room.Make(0);
    CInstance* c = room.Make(0);
    CInstance* s = a;
    CInstance* o = nullptr;
    std::vector<CInstance*> seen;
    WithIterator it;
    EXPECT_EQ(WithIterator_Begin(&it, &s, &o, TARGET_ALL), 3);
    do {
        seen.push_back(s);
        EXPECT_EQ(o, a);
    } while (WithIterator_Next(&it, &s));
    WithIterator_End(&it, &s, &o);
    EXPECT_EQ(seen, (std::vector<CInstance*>{c, b, a}));
    EXPECT_EQ(s, a);
    EXPECT_EQ(o, nullptr);
}

TEST_F(WithTest, AnObjectVisitsItsOwnAndChildInstancesLastFirst) {
    CInstance* a1 = world.Make(0);
    CInstance* a2 = world.Make(0);
    CInstance* child = world.Make(1);
    EXPECT_EQ(Visit(0), (std::vector<CInstance*>{child, a2, a1}));
    EXPECT_EQ(Visit(1), (std::vector<CInstance*>{child}));
}

TEST_F(WithTest, AnInstanceChangedIntoTheObjectIsVisitedOnce) {
    CInstance* a = world.Make(0);
    CInstance* changed = world.Make(2);
    changed->ChangeObject(0);
    g_ChangedObjectList.AddUnique(changed);
    g_ChangedObjectList.AddUnique(a);  // also in the object's list: still once
    const std::vector<CInstance*> seen = Visit(0);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), a), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), changed), 1);
}

TEST_F(WithTest, DestroyingInTheBodyDoesNotShortenTheLoop) {
    world.Make(0);
    world.Make(0);
    world.Make(0);
    const std::vector<CInstance*> seen = Visit(0, [](TestWorld& w, CInstance* s) {
        // Mark every instance of the object destroyed the first time through.
        for (CInstance* i : w.Instances()) {
            if (i->m_ObjectIndex == 0) i->m_MarkedDestroyed = 1;
        }
        (void)s;
    });
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WithTest, TargetsThatVisitNothingOrOneInstance) {
    CInstance* const entering = self;
    CInstance* const enteringOther = other;
    CInstance* dead = world.Make(2);
    dead->m_Deactivated = 1;
    struct Case {
        int32_t target;
        int32_t count;
        CInstance* first;  // self in the body (for count 1)
    };
    const Case cases[] = {
        {TARGET_SELF, 1, entering},  {-6, 1, entering},          {TARGET_OTHER, 1, enteringOther},
        {TARGET_NOONE, -1, nullptr}, {TARGET_GLOBAL, -1, nullptr}, {TARGET_LOCAL, -1, nullptr},
        {-8, 0, nullptr},            {-20, 0, nullptr},          {55, 0, nullptr},
        {other->m_ID, 1, other},     {dead->m_ID, 0, nullptr},   {199999, 0, nullptr},
    };
    for (const Case& c : cases) {
        WithIterator it;
        CInstance* s = entering;
        CInstance* o = enteringOther;
        EXPECT_EQ(WithIterator_Begin(&it, &s, &o, c.target), c.count) << c.target;
        if (c.count > 0) {
            EXPECT_EQ(s, c.first) << c.target;
            EXPECT_EQ(o, entering) << c.target;
        } else {
            EXPECT_EQ(s, entering) << c.target;
            EXPECT_EQ(o, enteringOther) << c.target;
        }
        EXPECT_FALSE(WithIterator_Next(&it, &s)) << c.target;
        WithIterator_End(&it, &s, &o);
        EXPECT_EQ(s, entering);
        EXPECT_EQ(o, enteringOther);
    }
}

TEST_F(WithTest, NestedBlocksEachKeepTheirOwnTargets) {
    CInstance* a1 = world.Make(0);
    CInstance* a2 = world.Make(0);
    std::vector<std::pair<CInstance*, CInstance*>> pairs;
    WithIterator outer;
    if (WithIterator_Begin(&outer, &self, &other, 0) > 0) {
        do {
            WithIterator inner;
            if (WithIterator_Begin(&inner, &self, &other, 0) > 0) {
                do {
                    pairs.emplace_back(other, self);
                } while (WithIterator_Next(&inner, &self));
            }
            WithIterator_End(&inner, &self, &other);
        } while (WithIterator_Next(&outer, &self));
    }
    WithIterator_End(&outer, &self, &other);
    const std::vector<std::pair<CInstance*, CInstance*>> expected = {{a2, a2}, {a2, a1}, {a1, a2}, {a1, a1}};
    EXPECT_EQ(pairs, expected);
}

TEST(VisitListTest, TestAndAddAndCopyOut) {
    // The list keeps each instance's place on the instance, so it is handed real ones.
    std::vector<std::unique_ptr<CInstance>> made;
    for (int32_t i = 0; i < 100; ++i) made.emplace_back(new CInstance(0, 0, 100001 + i, 0, false));
    VisitList_Init();
    VisitList_Clear();
    CInstance* a = made[0].get();
    CInstance* b = made[1].get();
    EXPECT_FALSE(VisitList_TestAndAdd(a));
    EXPECT_FALSE(VisitList_TestAndAdd(b));
    EXPECT_TRUE(VisitList_TestAndAdd(a));
    CInstance* out[3] = {};
    CInstance* last = nullptr;
    EXPECT_EQ(VisitList_CopyOut(out, &last), out + 3);
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1], a);
    EXPECT_EQ(out[2], b);
    EXPECT_EQ(last, b);
    VisitList_Clear();
    // Many entries: the list doubles as needed, and the places a and b kept from before the
    // clear answer nothing.
    for (const auto& i : made) EXPECT_FALSE(VisitList_TestAndAdd(i.get()));
    EXPECT_EQ(VisitList_Count(), 100);
    for (const auto& i : made) EXPECT_TRUE(VisitList_TestAndAdd(i.get()));
    EXPECT_EQ(VisitList_Count(), 100);
    VisitList_Clear();
}

}  // namespace KW_LOCAL
}  // namespace
