// The drawing order (the room's active list) after many depth changes over many steps, some made
// by instances destroyed in the same step, against the order's rule worked through on a plain
// vector: at the end of each event group the instances whose depth changed leave the list, then
// each goes back in, in the order of their first change, before the first entry of a greater
// depth (so equal depths keep the order they were inserted in); destroyed instances go when the
// step ends; an instance made during an event goes in at once, by its object's depth. Moving
// instances are moved by their speed once a step, wherever the re-sorts have put them.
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
    void EndGroup() {
        for (int32_t id : changed)
            list.erase(std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }));
        for (int32_t id : changed) {
            const float d = Depth(id);
            auto at = std::find_if(list.begin(), list.end(), [d](const Entry& e) { return e.sortDepth > d; });
            list.insert(at, Entry{id, d});
        }
        changed.clear();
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

std::vector<int32_t> ActiveIds() {
    std::vector<int32_t> ids;
    for (CInstance* i = Run_CurrentRoom()->m_Active.first; i; i = i->m_pNext) ids.push_back(i->m_ID);
    return ids;
}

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
// instance (0: none), and whether the instances move by a speed of their own.
struct DepthCase {
    const char* name;
    int32_t instances;
    uint32_t changeOneIn;
    uint32_t makeOneIn = 0;
    bool moving = false;
};

// Where a moving instance started and the step it was given its speed in.
struct Mover {
    float x0, y0;
    uint32_t firstStep;
    float hspeed, vspeed;
};

class DepthOrder : public GameTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthOrder, ActiveListFollowsTheRule) {
    const DepthCase& c = GetParam();
    std::vector<RoomInstance> instances;
    for (int32_t i = 0; i < c.instances; ++i) instances.push_back(Inst(0, 100000 + i));
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventStep, 0}, {kEventStep, 2}}), instances));
    const bool ownTable = Variable_BuiltIn_Find("depth") < 0;
    if (ownTable) Variable_BuiltIn_Init();
    const int32_t depthVariable = Variable_BuiltIn_Find("depth");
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
    spine_test::OnEvent() = [&](CInstance* self, int32_t type, int32_t number) {
        if (type != kEventStep) return;
        if (number != group) {
            model.EndGroup();
            group = number;
        }
        const uint32_t r = Mix(static_cast<uint32_t>(self->m_ID), step, static_cast<uint32_t>(number));
        if (c.moving && number == 0 && !movers.count(self->m_ID)) {
            const float hspeed = static_cast<float>(r % 3) - 1.0f, vspeed = static_cast<float>((r >> 2) % 5);
            const Mover m{self->m_X, self->m_Y, step, hspeed, vspeed};
            self->SetHSpeed(m.hspeed);
            self->SetVSpeed(m.vspeed);
            movers[self->m_ID] = m;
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
        if (number == 0 && (r >> 12) % 13 == 0) {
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
        ASSERT_EQ(g_ResortList.Size(), 0);
        for (CInstance* i = Run_CurrentRoom()->m_Active.first; i; i = i->m_pNext) {
            auto m = movers.find(i->m_ID);
            if (m == movers.end()) continue;
            const float moves = static_cast<float>(step - m->second.firstStep + 1);
            ASSERT_EQ(i->m_X, m->second.x0 + moves * m->second.hspeed) << i->m_ID;
            ASSERT_EQ(i->m_Y, m->second.y0 + moves * m->second.vspeed) << i->m_ID;
        }
    }
    EXPECT_GT(destroyedBefore + destroyed.size(), 0u);
    spine_test::OnEvent() = nullptr;
    if (ownTable) Variable_BuiltIn_FreeAll();
}

INSTANTIATE_TEST_SUITE_P(Changes, DepthOrder,
                         ::testing::Values(DepthCase{"half", 150, 2}, DepthCase{"few", 150, 40},
                                           DepthCase{"all of a few", 12, 1}, DepthCase{"all of many", 150, 1},
                                           DepthCase{"all making and moving", 150, 1, 9, true},
                                           DepthCase{"half making and moving", 150, 2, 9, true},
                                           DepthCase{"few making and moving", 150, 40, 5, true}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace KW_LOCAL
}  // namespace
