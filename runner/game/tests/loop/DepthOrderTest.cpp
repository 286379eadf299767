// The drawing order (the room's active list) after many depth changes over many steps, some made
// by instances destroyed in the same step, against the order's rule worked through on a plain
// vector: at the end of each event group the instances whose depth changed leave the list, then
// each goes back in, in the order of their first change, before the first entry of a greater
// depth (so equal depths keep the order they were inserted in); destroyed instances go when the
// step ends; an instance made during an event goes in at once, by its object's depth. Moving
// instances are moved by their speed once a step, wherever the re-sorts have put them, as long
// as they are active after the step events. At the end of each group, after the re-sort, the
// instances reactivated leave the deactivated list in its order and go in by depth, then the
// instances deactivated leave the active list in its order for the end of the deactivated list;
// an instance deactivated when its group ends is not re-sorted.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Variables.h"
#include "game/BuiltinVariables.h"
#include "game/InstanceCommands.h"
#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

struct Entry {
    int32_t id;
    float sortDepth;
};

// The active list as the rule makes it.
struct OrderModel {
    std::vector<Entry> list;
    std::vector<int32_t> changed;  // ids, in the order of their first change this group
    std::map<int32_t, float> depthOf;
    std::vector<int32_t> deactivated;  // the deactivated list
    std::map<int32_t, bool> flagged;   // the deactivated flag

    void Change(int32_t id, float depth) {
        if (depth == Depth(id)) return;  // the same depth re-sorts nothing
        depthOf[id] = depth;
        if (std::find(changed.begin(), changed.end(), id) == changed.end()) changed.push_back(id);
    }
    float Depth(int32_t id) const { return depthOf.count(id) ? depthOf.at(id) : 0.0f; }
    void Made(int32_t id, float depth) {
        depthOf[id] = depth;
        auto at = std::find_if(list.begin(), list.end(), [depth](const Entry& e) { return e.sortDepth > depth; });
        list.insert(at, Entry{id, depth});
    }
    void Insert(int32_t id) {
        const float d = Depth(id);
        auto at = std::find_if(list.begin(), list.end(), [d](const Entry& e) { return e.sortDepth > d; });
        list.insert(at, Entry{id, d});
    }
    void EndGroup() {
        std::erase_if(changed, [this](int32_t id) { return flagged[id]; });
        for (int32_t id : changed)
            list.erase(std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }));
        for (int32_t id : changed) Insert(id);
        changed.clear();
        std::vector<int32_t> stay;
        for (int32_t id : deactivated) {
            if (flagged[id])
                stay.push_back(id);
            else
                Insert(id);
        }
        deactivated = stay;
        std::erase_if(list, [this](const Entry& e) {
            if (!flagged[e.id]) return false;
            deactivated.push_back(e.id);
            return true;
        });
    }
    void Drop(const std::vector<int32_t>& ids) {
        for (int32_t id : ids)
            list.erase(std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }));
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const Entry& e : list) ids.push_back(e.id);
        return ids;
    }
};

std::vector<int32_t> Ids(const InstanceList& list) {
    std::vector<int32_t> ids;
    for (CInstance* i = list.first; i; i = i->m_pNext) ids.push_back(i->m_ID);
    return ids;
}

std::vector<int32_t> ActiveIds() { return Ids(Run_CurrentRoom()->m_Active); }

// The built-in variable `depth`, with the table of built-in variables made for the test when
// the program has not made it (and freed again at the end).
struct DepthVariable {
    bool ownTable = Variable_BuiltIn_Find("depth") < 0;
    int32_t id = (ownTable ? Variable_BuiltIn_Init() : void(), Variable_BuiltIn_Find("depth"));
    DepthVariable() = default;
    DepthVariable(const DepthVariable&) = delete;
    DepthVariable& operator=(const DepthVariable&) = delete;
    ~DepthVariable() {
        if (ownTable) Variable_BuiltIn_FreeAll();
    }
};

// A fixed pseudo-random number of the instance, step and event.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Each case: how many instances, one in how many events changes depth (a few changes go into
// the list one by one, many are merged into it at once), one in how many step events makes an
// instance (0: none), whether the instances move by a speed of their own, and one in how many
// step events deactivates its instance and reactivates the one deactivated longest (0: none).
struct DepthCase {
    const char* name;
    int32_t instances;
    uint32_t changeOneIn;
    uint32_t makeOneIn = 0;
    bool moving = false;
    uint32_t deactivateOneIn = 0;
};

// Where a moving instance started, its speed, and how many steps it has been moved.
struct Mover {
    float x0, y0;
    float hspeed, vspeed;
    int32_t moves;
};

class DepthOrder : public GameTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthOrder, ActiveListFollowsTheRule) {
    const DepthCase& c = GetParam();
    std::vector<RoomInstance> instances;
    for (int32_t i = 0; i < c.instances; ++i) instances.push_back(Inst(0, 100000 + i));
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventStep, 0}, {kEventStep, 2}}), instances));
    const DepthVariable depth;
    const int32_t depthVariable = depth.id;
    ASSERT_GE(depthVariable, 0);
    ASSERT_TRUE(Start());

    OrderModel model;
    for (int32_t i = 0; i < c.instances; ++i) model.list.push_back(Entry{100000 + i, 0.0f});
    ASSERT_EQ(ActiveIds(), model.Ids());

    uint32_t step = 0;
    int32_t group = -1;
    std::vector<int32_t> destroyed;
    size_t destroyedBefore = 0;
    std::map<int32_t, Mover> movers;
    int32_t reactivated = 0;
    spine_test::OnEvent() = [&](CInstance* self, int32_t type, int32_t number) {
        if (type != kEventStep) return;
        if (number != group) {
            model.EndGroup();
            group = number;
            // The motion between the groups moved every instance then active.
            if (number == 2)
                for (int32_t id : ActiveIds())
                    if (movers.count(id)) ++movers[id].moves;
        }
        const uint32_t r = Mix(static_cast<uint32_t>(self->m_ID), step, static_cast<uint32_t>(number));
        if (c.moving && number == 0 && !movers.count(self->m_ID)) {
            const float hspeed = static_cast<float>(r % 3) - 1.0f, vspeed = static_cast<float>((r >> 2) % 5);
            const Mover m{self->m_X, self->m_Y, hspeed, vspeed, 0};
            self->SetHSpeed(m.hspeed);
            self->SetVSpeed(m.vspeed);
            movers[self->m_ID] = m;
        }
        bool deactivating = false;
        if (c.deactivateOneIn != 0 && number == 0 && (r >> 16) % c.deactivateOneIn == 0) {
            for (int32_t id : model.deactivated)
                if (model.flagged[id]) {
                    Step_ChangeActivation(InstanceMap_Find(id), false);
                    model.flagged[id] = false;
                    ++reactivated;
                    break;
                }
            deactivating = true;
            Step_ChangeActivation(self, true);
            model.flagged[self->m_ID] = true;
        }
        if (c.makeOneIn != 0 && number == 0 && (r >> 24) % c.makeOneIn == 0) {
            const float x = static_cast<float>(r % 300), y = static_cast<float>((r >> 9) % 300);
            CInstance* made = Command_CreateInstance(0, x, y);
            ASSERT_NE(made, nullptr);
            model.Made(made->m_ID, 0.0f);  // the object's depth
        }
        // Depths from -2 to 2 (many ties), some set twice in the event.
        const int32_t sets = r % c.changeOneIn != 0 ? 0 : 1 + static_cast<int32_t>((r >> 20) & 1);
        for (int32_t k = 0; k < sets; ++k) {
            const float depth = static_cast<float>(static_cast<int32_t>((r >> (4 + 3 * k)) % 5) - 2);
            const DynValue v = DynValue_Real(depth);
            ASSERT_TRUE(Variable_SetValue_Direct(self, depthVariable, ARRAY_INDEX_NONE, &v));
            model.Change(self->m_ID, depth);
        }
        if (number == 0 && !deactivating && (r >> 12) % 13 == 0) {
            Command_DestroyInstance(self);
            destroyed.push_back(self->m_ID);
        }
    };
    for (step = 1; step <= 12; ++step) {
        SCOPED_TRACE(step);
        group = -1;
        destroyedBefore += destroyed.size();
        destroyed.clear();
        DoAStep();
        model.EndGroup();
        model.Drop(destroyed);
        ASSERT_EQ(ActiveIds(), model.Ids());
        ASSERT_EQ(Ids(Run_CurrentRoom()->m_Deactivated), model.deactivated);
        ASSERT_EQ(g_ResortList.Size(), 0);
        for (const InstanceList* list : {&Run_CurrentRoom()->m_Active, &Run_CurrentRoom()->m_Deactivated}) {
            for (CInstance* i = list->first; i; i = i->m_pNext) {
                auto m = movers.find(i->m_ID);
                if (m == movers.end()) continue;
                const auto moves = static_cast<float>(m->second.moves);
                ASSERT_EQ(i->m_X, m->second.x0 + moves * m->second.hspeed) << i->m_ID;
                ASSERT_EQ(i->m_Y, m->second.y0 + moves * m->second.vspeed) << i->m_ID;
            }
        }
    }
    EXPECT_GT(destroyedBefore + destroyed.size(), 0u);
    if (c.deactivateOneIn != 0) {
        EXPECT_GT(reactivated, 0);
    }
    spine_test::OnEvent() = nullptr;
}

// The animation walk performs the animation-end events in the drawing order, however far that
// is from the order the instances were made in: here the reverse of it. (Sprite-less instances
// end their animation every step.)
TEST_F(GameTest, AnimationEndEventsFollowTheDrawingOrder) {
    constexpr int32_t kCount = 12;
    std::vector<RoomInstance> instances;
    for (int32_t i = 0; i < kCount; ++i) instances.push_back(Inst(0, 100000 + i));
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventStep, 0}, {kEventOther, 7}}), instances));
    const DepthVariable depth;
    const int32_t depthVariable = depth.id;
    ASSERT_GE(depthVariable, 0);
    ASSERT_TRUE(Start());
    std::vector<int32_t> ended;
    spine_test::OnEvent() = [&](CInstance* self, int32_t type, int32_t number) {
        if (type == kEventStep && number == 0) {
            // Each made later goes nearer the front: depth -1 for the first, -12 for the last.
            const DynValue v = DynValue_Real(-1.0 - (self->m_ID - 100000));
            ASSERT_TRUE(Variable_SetValue_Direct(self, depthVariable, ARRAY_INDEX_NONE, &v));
        } else if (type == kEventOther && number == 7) {
            ended.push_back(self->m_ID);
        }
    };
    DoAStep();
    ended.clear();
    DoAStep();
    std::vector<int32_t> expected;
    for (int32_t i = kCount - 1; i >= 0; --i) expected.push_back(100000 + i);
    EXPECT_EQ(ActiveIds(), expected);
    EXPECT_EQ(ended, expected);
    spine_test::OnEvent() = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Changes, DepthOrder,
                         ::testing::Values(DepthCase{"half", 150, 2}, DepthCase{"few", 150, 40},
                                           DepthCase{"all of a few", 12, 1}, DepthCase{"all of many", 150, 1},
                                           DepthCase{"all making and moving", 150, 1, 9, true},
                                           DepthCase{"half making and moving", 150, 2, 9, true},
                                           DepthCase{"few making and moving", 150, 40, 5, true},
                                           DepthCase{"all moving and deactivating", 150, 1, 9, true, 6},
                                           DepthCase{"few moving and deactivating", 150, 40, 0, true, 4}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace KW_LOCAL
}  // namespace
