// The step: alarms, instances made during a pass, animation end, outside-room and
// intersect-boundary events, and a room change that ends the step early.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;
using Lines = std::vector<std::string>;

constexpr uint32_t OTHER = kEventOther;

// Most tests here use one instance, 100001, in a room of 100 by 100, made by StartWith; those that
// need more objects or rooms build their own game.
class Step : public GameTest {
protected:
    // One object with the given events and one instance of it at (x, y).
    bool StartWith(std::initializer_list<std::pair<uint32_t, uint32_t>> events, int32_t x = 10, int32_t y = 10,
                   int32_t sprite = -1) {
        DataFileWriter w;
        GameObject o = Object("o", events);
        // A sprite of -1 means none; then the instance has just its position to be judged by.
        o.sprite = sprite;
        w.AddObject(o);
        Room r;
        r.width = 100;
        r.height = 100;
        r.instances = {Inst(0, 100001, x, y)};
        w.AddRoom(r);
        // A failed load or start is returned rather than asserted here, so the ASSERT_TRUE around
        // the call ends the test itself.
        if (!LoadGame(w) || !Start()) return false;
        // Drops the lines of the start, so each test's first check covers its own steps alone.
        TakeLog();
        return true;
    }
    // Searches by id on each call and keeps no pointer, so a test that deletes the instance gets
    // null and not a stale address.
    CInstance* First() { return InstanceMap_Find(100001); }
    int Count(const Lines& log, const std::string& line) {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
};

TEST_F(Step, AlarmOneFiresOnTheNextStepAndAlarmZeroNever) {
    ASSERT_TRUE(StartWith({{kEventAlarm, 0}, {kEventAlarm, 1}}));
    // Alarm 0 is already at 0, so the step takes it to -1 without firing. Alarm 1 goes from 1 to 0
    // and fires on reaching 0.
    First()->SetAlarm(0, 0);
    First()->SetAlarm(1, 1);
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E2.1:100001"}));
    EXPECT_EQ(First()->GetAlarm(0), -1);
    EXPECT_EQ(First()->GetAlarm(1), 0);
    // Three more steps pass in silence: an alarm that has fired does not fire again until it is
    // set anew.
    for (int s = 0; s < 3; ++s) DoAStep();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(Step, AnInstanceMadeInAStepEventGetsNothingFromThatPass) {
    ASSERT_TRUE(StartWith({{kEventStep, 0}, {kEventStep, 2}}));
    int32_t made = -1;
    spine_test::OnEvent() = [&](CInstance*, int32_t type, int32_t number) {
        // The test on made limits this to one new instance; without it each normal step would add
        // another and the expected log would keep growing.
        if (type == EVENT_STEP && number == 0 && made < 0) made = Run_CurrentRoom()->AddInstance(0, 0, 0)->m_ID;
    };
    DoAStep();
    const std::string newId = std::to_string(made);
    // No normal step for the new instance, but the end step (a later pass) reaches it.
    EXPECT_EQ(TakeLog(), (Lines{"E3.0:100001", "E3.2:100001", "E3.2:" + newId}));
    // On the second step the new instance is there when the normal step pass begins, so it now
    // gets that event too.
    DoAStep();
    const Lines second = TakeLog();
    EXPECT_EQ(Count(second, "E3.0:" + newId), 1);
}

struct FourFrames {
    // Stands in for the sprite lookup: sprite 0 has a box from 0 to 9 each way and 4 frames, and
    // any other index is reported as having no sprite.
    static bool Get(int32_t index, SpriteShapeInfo* out) {
        if (index != 0) return false;
        *out = SpriteShapeInfo{0, 0, 9, 9, 0, 0, 4, 0, 0};
        return true;
    }
};

TEST_F(Step, AnimationEndFiresWhenImageIndexWraps) {
    // Set before StartWith, so the instance has its sprite from the start.
    g_InstanceHooks.getSprite = FourFrames::Get;
    ASSERT_TRUE(StartWith({{OTHER, 7}}, 10, 10, 0));
    CInstance* i = First();
    i->m_ImageSpeed = 1.0f;
    Lines fired;
    for (int s = 1; s <= 5; ++s) {
        DoAStep();
        // Records the step together with image_index at that time. The text is 0.000000 because
        // to_string prints six decimals.
        if (!TakeLog().empty()) fired.push_back(std::to_string(s) + ":" + std::to_string(i->m_ImageIndex));
    }
    // image_index reaches 4 on the fourth step and becomes 0 there.
    EXPECT_EQ(fired, (Lines{"4:0.000000"}));
    i->m_ImageIndex = 0.0f;
    // Going backwards from 0 gives -1, which is below the first frame; adding the 4 frames wraps
    // it to 3, and that counts as an animation end as well.
    i->m_ImageSpeed = -1.0f;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E7.7:100001"}));
    EXPECT_FLOAT_EQ(i->m_ImageIndex, 3.0f);
}

TEST_F(Step, AnimationEndReachesAnInstanceWhoseParentHasIt) {
    g_InstanceHooks.getSprite = FourFrames::Get;
    DataFileWriter w;
    w.AddObject(Object("parent", {{OTHER, 7}}));
    GameObject child = Object("child", {});
    // Objects are numbered in the order they are added, so 0 is the parent above. The child has no
    // events of its own, and the line logged below can only come from inheritance.
    child.parent = 0;
    child.sprite = 0;
    w.AddObject(child);
    Room r;
    r.width = 100;
    r.height = 100;
    r.instances = {Inst(1, 100001)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w) && Start());
    TakeLog();
    CInstance* i = First();
    i->m_ImageIndex = 3.0f;
    i->m_ImageSpeed = 1.0f;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E7.7:100001"}));
    EXPECT_FLOAT_EQ(i->m_ImageIndex, 0.0f);
}

TEST_F(Step, OutsideRoomFiresOnceIntersectBoundaryEveryStep) {
    ASSERT_TRUE(StartWith({{OTHER, 0}, {OTHER, 1}}, 150, 50));
    // x 150 is outside throughout. The outside event marks the change and comes once, while the
    // boundary event depends on the position and comes in all three steps.
    for (int s = 0; s < 3; ++s) DoAStep();
    const Lines log = TakeLog();
    EXPECT_EQ(Count(log, "E7.0:100001"), 1);
    EXPECT_EQ(Count(log, "E7.1:100001"), 3);
    // Coming back in and leaving again fires it again.
    First()->SetPosition(50, 50);
    // This step inside the room is what lets the event fire again; moving straight from one
    // outside position to another would not show a change.
    DoAStep();
    First()->SetPosition(-5, 50);
    DoAStep();
    EXPECT_EQ(Count(TakeLog(), "E7.0:100001"), 1);
}

TEST_F(Step, OutsideRoomUsesTheBoxWhenTheInstanceHasASprite) {
    g_InstanceHooks.getSprite = FourFrames::Get;
    // The box reaches from x 95 to 104: partly outside, so not outside the room, but
    // intersecting its boundary.
    ASSERT_TRUE(StartWith({{OTHER, 0}, {OTHER, 1}}, 95, 50, 0));
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E7.1:100001"}));
}

TEST_F(Step, ARoomChangeInBeginStepSkipsTheLaterGroups) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventStep, 1}, {kEventStep, 0}, {kEventStep, 2}, {kEventAlarm, 0}}));
    Room one;
    one.instances = {Inst(0, 100001)};
    w.AddRoom(one);
    w.AddRoom(Room{});
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // The alarm is due on this very step, so its absence from the log proves that the alarms are
    // skipped along with the later step events.
    First()->SetAlarm(0, 1);
    spine_test::OnEvent() = [](CInstance*, int32_t type, int32_t number) {
        if (type == EVENT_STEP && number == 1) Room_GotoRequest(1);
    };
    const int64_t steps = g_StepCounter;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E3.1:100001"}));
    // A step cut short is not counted, and the room has not changed yet: DoAStep just leaves the
    // target's index, 1, pending.
    EXPECT_EQ(g_StepCounter, steps);
    EXPECT_EQ(RoomChangeCode, 1);
}

TEST_F(Step, DestroyedInstancesAreDeletedBeforeDrawing) {
    ASSERT_TRUE(StartWith({{kEventStep, 0}}));
    // The handler just marks the instance; the step removes it after the events have run. The step
    // itself completes normally, which is why the counter reaches 1.
    spine_test::OnEvent() = [](CInstance* self, int32_t, int32_t) { self->m_MarkedDestroyed = 1; };
    DoAStep();
    EXPECT_EQ(InstanceMap_Find(100001), nullptr);
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 0);
    EXPECT_EQ(g_StepCounter, 1);
}

TEST_F(Step, MotionMovesByTheSpeedsAndRemembersThePreviousPosition) {
    ASSERT_TRUE(StartWith({}));
    First()->SetHSpeed(3);
    First()->SetVSpeed(-2);
    DoAStep();
    // The position goes from (10, 10) to (13, 8), and the previous position holds where the
    // instance stood before the move.
    EXPECT_FLOAT_EQ(First()->m_X, 13);
    EXPECT_FLOAT_EQ(First()->m_Y, 8);
    EXPECT_FLOAT_EQ(First()->m_XPrevious, 10);
    EXPECT_FLOAT_EQ(First()->m_YPrevious, 10);
}

TEST_F(Step, EveryInstanceAnimatesOnceAStepAfterTheRoomsInstancesChanged) {
    ASSERT_TRUE(StartWith({}));
    CGameRoom* room = Run_CurrentRoom();
    std::vector<CInstance*> made{First()};
    for (int k = 0; k < 20; ++k) made.push_back(room->AddInstance(static_cast<float>(k), 0, 0));
    // This step walks 21 instances. The marking below removes the 11 at even indexes and leaves
    // 10, and 30 more then make 40.
    DoAStep();
    // Every other instance goes, then more come than there were: the next step's walk meets a
    // longer list than the last step's, with deleted instances gone from between the others.
    std::vector<CInstance*> live;
    for (size_t k = 0; k < made.size(); ++k) {
        if (k % 2 == 0) {
            made[k]->m_MarkedDestroyed = 1;
        } else {
            live.push_back(made[k]);
        }
    }
    // Deletes the marked instances, so their pointers in made are dead from here on; the code
    // below uses live instead.
    DoAStep();
    for (int k = 0; k < 30; ++k) live.push_back(room->AddInstance(static_cast<float>(k), 5, 0));
    // Everyone gets the same starting point, so after one step an instance that was passed over
    // would show 0 and one visited twice 1.0, where 0.5 is right.
    for (CInstance* i : live) {
        i->m_ImageIndex = 0.0f;
        i->m_ImageSpeed = 0.5f;
    }
    DoAStep();
    EXPECT_EQ(room->m_Active.count, static_cast<int32_t>(live.size()));
    for (CInstance* i : live) EXPECT_FLOAT_EQ(i->m_ImageIndex, 0.5f) << i->m_ID;
}

// Keys held and pressed through a scripted input frame.
struct ScriptedInput : IInputHooks {
    int32_t pressed = -1;
    // Both queries answer from the same field, so a key counts as newly pressed and as held in the
    // same step; -1 stands for no key.
    bool KeyPressed(int32_t key) override { return key == pressed; }
    bool KeyDown(int32_t key) override { return key == pressed; }
};

TEST_F(Step, KeyboardEventsForTheKeyAndForAnyKey) {
    ASSERT_TRUE(StartWith({{kEventKeyboard, 65}, {kEventKeyPress, 65}, {kEventKeyPress, 1}, {kEventKeyboard, 0}}));
    ScriptedInput input;
    Hooks_SetInput(&input);
    DoAStep();
    // Keyboard event 0 fires while no key is down. Once key 65 is down it stays silent, and key
    // press event 1 answers for any key next to the event for 65 itself.
    EXPECT_EQ(TakeLog(), (Lines{"E5.0:100001"}));
    input.pressed = 65;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E5.65:100001", "E9.65:100001", "E9.1:100001"}));
    Hooks_SetInput(nullptr);
}

// The debug overlay's bars open and close around the parts of the step, in step order, and a
// room change that ends the step early still closes "Update".
struct BarRecorder : IGraphicsHooks {
    // Bars, drawing and, through the test's handler, step events all go into one list, so their
    // order relative to each other can be checked.
    Lines marks;
    void PushTimer(uint32_t colour, const char* name) override {
        char text[64];
        std::snprintf(text, sizeof text, "+%s %08X", name, colour);
        marks.push_back(text);
    }
    // A closing mark carries no name; it belongs to the bar opened last.
    void PopTimer() override { marks.push_back("-"); }
    void DrawRoom(CGameRoom*) override { marks.push_back("draw"); }
};

TEST_F(Step, TimingBarsOpenAroundInputUpdateDrawAndScroll) {
    ASSERT_TRUE(StartWith({{kEventStep, 0}}));
    BarRecorder bars;
    Hooks_SetGraphics(&bars);
    spine_test::OnEvent() = [&](CInstance*, int32_t, int32_t) { bars.marks.push_back("step"); };
    DoAStep();
    // Each bar closes before the next one opens. The step event falls inside Update and the
    // drawing inside Draw.
    EXPECT_EQ(bars.marks, (Lines{"+IO&Zuna FF00FF00", "-", "+Update FF0000FF", "step", "-", "+Draw FF00FFFF", "draw",
                                 "-", "+Scroll FF008080", "-"}));

    bars.marks.clear();
    // Asking for the room that is already current still counts as a change and ends the step
    // early, so Draw and Scroll never open.
    spine_test::OnEvent() = [](CInstance*, int32_t, int32_t) { Room_GotoRequest(0); };
    DoAStep();
    EXPECT_EQ(bars.marks, (Lines{"+IO&Zuna FF00FF00", "-", "+Update FF0000FF", "-"}));
    Hooks_SetGraphics(nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
