// The draw events the room drawing runs over the running room's instances: who runs each event
// and in what order, whether the room holds more instances than the game has objects or fewer,
// and an event that gives an object a parent while the instances are being walked.
#include <algorithm>

#include "game/tests/loop/GameFixture.h"
#include "game/Step.h"
#include "graphics/RoomDrawGame.h"

namespace {
namespace KW_LOCAL {

using namespace kwdata;
using spine_test::GameTest;
using Lines = std::vector<std::string>;

constexpr uint32_t kGUI = 64;
constexpr uint32_t kNormal = 0;

// Objects: 0 holds the normal and the GUI draw events, 1 inherits them from 0, 2 and 3 hold
// none. The depths put the objects in the draw order 3, 1, 0, 2.
void AddObjects(DataFileWriter& w) {
    GameObject holder = GameTest::Object("holder", {{kwdata::kEventDraw, kNormal}, {kwdata::kEventDraw, kGUI}});
    w.AddObject(holder);
    GameObject child = GameTest::Object("child", {});
    child.parent = 0;
    child.depth = 10;
    w.AddObject(child);
    GameObject plain = GameTest::Object("plain", {});
    plain.depth = -10;
    w.AddObject(plain);
    GameObject adopted = GameTest::Object("adopted", {});
    adopted.depth = 30;
    w.AddObject(adopted);
}

class RoomDrawEvents : public GameTest {
protected:
    void TearDown() override {
        g_RoomDrawInstanceSprite = savedSprite_;
        GameTest::TearDown();
    }

    // Starts a room with the instances (object, id); false when it cannot.
    bool StartRoom(const std::vector<std::pair<int32_t, int32_t>>& instances) {
        DataFileWriter w;
        AddObjects(w);
        Room r;
        for (auto [object, id] : instances) r.instances.push_back(Inst(object, id));
        w.AddRoom(r);
        if (!LoadGame(w) || !Start()) return false;
        TakeLog();
        return Run_CurrentRoom() != nullptr;
    }

    // Runs the draw event through the room drawing's walk; answers whether any instance ran it,
    // with the log of what ran and whether the hook before the first one was called.
    bool RunDrawEvent(uint32_t subtype, Lines* log, bool* before) {
        roomdraw_game::Frame frame;
        frame.room = Run_CurrentRoom();
        *before = false;
        const bool ran = roomdraw_game::RunEvent(
            &frame, EVENT_DRAW, static_cast<int32_t>(subtype), [](void* c) { *static_cast<bool*>(c) = true; }, before);
        *log = TakeLog();
        return ran;
    }

    // Draws every instance in draw order as the room drawing does; the log shows who ran the
    // normal draw event and, as "S:id", who was drawn with its sprite.
    Lines DrawInstances() {
        savedSprite_ = g_RoomDrawInstanceSprite;
        g_RoomDrawInstanceSprite = [](CInstance* inst, bool) {
            spine_test::Log().push_back("S:" + std::to_string(inst->m_ID));
        };
        roomdraw_game::Frame frame;
        frame.room = Run_CurrentRoom();
        roomdraw_game::CollectDrawList(frame);
        for (size_t i = 0; i < frame.drawList.size(); ++i)
            roomdraw_game::DrawInstance(&frame, static_cast<int32_t>(i), true);
        return TakeLog();
    }

    void (*savedSprite_)(CInstance*, bool) = nullptr;
};

const std::string kGUIRun = "E8." + std::to_string(kGUI) + ":";

TEST_F(RoomDrawEvents, HoldersAndHeirsRunADrawEventInDrawOrderWhateverTheNumberOfInstances) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> instances;
        Lines gui;  // who runs the GUI event
    };
    const Case cases[] = {
        {"fewer instances than objects", {{0, 100001}, {2, 100002}}, {kGUIRun + "100001"}},
        {"more instances than objects",
         {{0, 100001}, {1, 100002}, {2, 100003}, {3, 100004}, {1, 100005}, {0, 100006}},
         {kGUIRun + "100005", kGUIRun + "100002", kGUIRun + "100006", kGUIRun + "100001"}},
        {"many instances, none holding it", {{2, 100001}, {3, 100002}, {2, 100003}, {3, 100004}, {2, 100005}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartRoom(c.instances));
        Lines log;
        bool before = false;
        EXPECT_EQ(RunDrawEvent(kGUI, &log, &before), !c.gui.empty());
        EXPECT_EQ(log, c.gui);
        EXPECT_EQ(before, !c.gui.empty());
        // No object holds the draw end event: nothing runs and the hook is not called.
        EXPECT_FALSE(RunDrawEvent(73, &log, &before));
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(before);
        Game_End();
    }
}

TEST_F(RoomDrawEvents, AnInvisibleInstanceRunsNoDrawEvent) {
    ASSERT_TRUE(StartRoom({{0, 100001}, {0, 100002}, {2, 100003}, {2, 100004}, {2, 100005}}));
    InstanceMap_Find(100002)->m_Visible = 0;
    Lines log;
    bool before = false;
    EXPECT_TRUE(RunDrawEvent(kGUI, &log, &before));
    EXPECT_EQ(log, (Lines{kGUIRun + "100001"}));
}

TEST_F(RoomDrawEvents, AParentChangedByADrawEventHoldsForTheInstancesAfterIt) {
    // The first of the child's instances to run the event takes the child from its parent and
    // gives the plain object the holder as its parent: the child's other instance runs nothing,
    // the plain object's instances (drawn after the holder's) run the event.
    for (const uint32_t subtype : {kGUI, kNormal}) {
        SCOPED_TRACE(subtype);
        ASSERT_TRUE(StartRoom({{1, 100001}, {1, 100002}, {2, 100003}, {2, 100004}, {3, 100005}, {0, 100006}}));
        static bool changed;
        changed = false;
        spine_test::OnEvent() = [](CInstance*, int32_t, int32_t) {
            if (changed) return;
            changed = true;
            ObjectMap_Find(1)->m_ParentIndex = -1;
            ObjectMap_Find(2)->m_ParentIndex = 0;
        };
        const std::string run = "E8." + std::to_string(subtype) + ":";
        Lines log;
        bool before = false;
        if (subtype == kGUI)
            EXPECT_TRUE(RunDrawEvent(subtype, &log, &before));
        else
            log = DrawInstances();
        const Lines expected = subtype == kGUI ? Lines{run + "100002", run + "100006", run + "100004", run + "100003"}
                                               : Lines{"S:100005", run + "100002", "S:100001", run + "100006",
                                                       run + "100004", run + "100003"};
        EXPECT_EQ(log, expected);
        spine_test::OnEvent() = nullptr;
        Game_End();
    }
}

TEST_F(RoomDrawEvents, ManyInstancesAreDrawnByDecreasingDepthAfterEachRoundOfNewDepths) {
    // 40 instances of the plain object (drawn with their sprites), given new distinct depths
    // round after round as a game's `depth = -y` does, some hidden from the third round on: each
    // round draws the visible ones from the greatest depth to the least.
    constexpr int32_t kCount = 40;
    std::vector<std::pair<int32_t, int32_t>> instances;
    for (int32_t k = 0; k < kCount; ++k) instances.push_back({2, 100001 + k});
    ASSERT_TRUE(StartRoom(instances));
    for (int32_t round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // depth(k) = (k * 7 + round * 13) mod 40: a different order each round, no two equal.
        std::vector<std::pair<float, int32_t>> model;
        for (int32_t k = 0; k < kCount; ++k) {
            CInstance* in = InstanceMap_Find(100001 + k);
            ASSERT_NE(in, nullptr);
            in->m_Depth = static_cast<float>((k * 7 + round * 13) % kCount);
            g_ResortList.AddUnique(in);
            in->m_Visible = round >= 2 && k % 3 == round % 3 ? 0 : 1;
            if (in->m_Visible) model.push_back({in->m_Depth, in->m_ID});
        }
        UpdateActiveLists();
        std::sort(model.begin(), model.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        Lines expected;
        for (const auto& [depth, id] : model) expected.push_back("S:" + std::to_string(id));
        EXPECT_EQ(DrawInstances(), expected);
    }
    Game_End();
}

}  // namespace KW_LOCAL
}  // namespace
