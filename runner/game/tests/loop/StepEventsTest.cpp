// Collisions, mouse events, views, pending list changes and freezing, through scripted
// sprite and input seams.
#include <algorithm>

#include "game/GameHeader.h"
#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;
using Lines = std::vector<std::string>;

constexpr uint32_t OTHER = kEventOther;

// Every instance is a 10 x 10 box at its position.
struct BoxSprites : ISpriteHooks {
    // The comparisons are strict, so boxes that merely touch do not overlap: at x 10 and x 20 the
    // second test is 20 < 20, which fails.
    static bool Overlap(const CInstance* a, const CInstance* b) {
        return a->m_X < b->m_X + 10 && b->m_X < a->m_X + 10 && a->m_Y < b->m_Y + 10 && b->m_Y < a->m_Y + 10;
    }
    // Instances marked as destroyed collide with nothing, even while they are still in the room's
    // list.
    bool InstancesCollide(CInstance* a, CInstance* b, bool) override {
        return a != b && !a->m_MarkedDestroyed && !b->m_MarkedDestroyed && Overlap(a, b);
    }
    // The box includes its left and top edges but not its right and bottom ones: at x 10 it holds
    // points from 10 up to, but not including, 20.
    bool InstanceContainsPoint(CInstance* i, float x, float y, bool) override {
        return x >= i->m_X && x < i->m_X + 10 && y >= i->m_Y && y < i->m_Y + 10;
    }
};

// Pressing and releasing answer for button 1 alone. The pointer position is in room coordinates,
// the same ones the boxes use.
struct Mouse : IInputHooks {
    int32_t x = 0, y = 0;
    bool pressed = false, released = false;
    bool active = true;
    bool MousePressed(int32_t b) override { return b == 1 && pressed; }
    bool MouseReleased(int32_t b) override { return b == 1 && released; }
    int32_t MouseRoomX() override { return x; }
    int32_t MouseRoomY() override { return y; }
    bool GameWindowActive() override { return active; }
};

class StepEvents : public GameTest {
protected:
    // The hooks are installed after the base set-up so that these are the ones in force. They
    // point at members of the fixture, which outlive the test body.
    void SetUp() override {
        GameTest::SetUp();
        Hooks_SetSprites(&sprites_);
        Hooks_SetInput(&mouse_);
    }
    static int Count(const Lines& log, const std::string& line) {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    BoxSprites sprites_;
    Mouse mouse_;
};

TEST_F(StepEvents, OverlappingInstancesEachGetOneCollisionEventPerStep) {
    DataFileWriter w;
    w.AddObject(Object("a", {{kEventCollision, 1}}));
    w.AddObject(Object("b", {{kEventCollision, 0}}));
    Room r;
    // The first two boxes overlap by 5 in each direction. The third is far away and shares its
    // object with the second, so it shows that having the event is not enough.
    r.instances = {Inst(0, 100001, 10, 10), Inst(1, 100002, 15, 15), Inst(1, 100003, 200, 200)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    TakeLog();
    DoAStep();
    // The event number is the index of the other instance's object: 100001 met object 1 and 100002
    // met object 0. Each side runs its own event once for the pair.
    EXPECT_EQ(TakeLog(), (Lines{"E4.1:100001", "E4.0:100002"}));
}

TEST_F(StepEvents, ASolidInstanceSendsBothBackToTheirPreviousPositions) {
    DataFileWriter w;
    // Just the wall has a collision event. The mover has none, so it is the wall's event that has
    // to send it back.
    GameObject wall = Object("wall", {{kEventCollision, 1}});
    wall.solid = true;
    w.AddObject(wall);
    w.AddObject(Object("mover", {}));
    Room r;
    // The wall covers x 20 to 30 and the mover 5 to 15, so they are apart until the mover's speed
    // of 10 takes it to 15 to 25.
    r.instances = {Inst(0, 100001, 20, 0), Inst(1, 100002, 5, 0)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    CInstance* mover = InstanceMap_Find(100002);
    mover->SetHSpeed(10);
    DoAStep();
    // The move to x 15 overlaps the wall: back to 5, then moved again and back again.
    EXPECT_FLOAT_EQ(mover->m_X, 5);
    EXPECT_EQ(Count(TakeLog(), "E4.1:100001"), 1);
}

TEST_F(StepEvents, PressAndReleaseWithinOneStep) {
    DataFileWriter w;
    GameObject o = Object("o", {{kEventMouse, 0}, {kEventMouse, 4}, {kEventMouse, 7}, {kEventMouse, 50},
                                {kEventMouse, 12}, {kEventMouse, 53}, {kEventMouse, 13}, {kEventMouse, 56},
                                {kEventMouse, 3}});
    w.AddObject(o);
    Room r;
    r.instances = {Inst(0, 100001, 10, 10)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    TakeLog();
    // The box covers 10 to 20 in both directions, so this point is inside it.
    mouse_.x = 12;
    mouse_.y = 12;
    // Both flags are set for one step, so a click that begins and ends between two steps still has
    // to give both its press and its release events.
    mouse_.pressed = mouse_.released = true;
    DoAStep();
    // The step decides the order, not the object's list, which begins 0, 4, 7. Eight of the nine
    // listed events fire; number 3 stays out because a button is in use.
    EXPECT_EQ(TakeLog(), (Lines{"E6.0:100001", "E6.50:100001", "E6.4:100001", "E6.12:100001", "E6.53:100001",
                                "E6.7:100001", "E6.13:100001", "E6.56:100001"}));
    // Nothing held and the pointer elsewhere: the no-button instance event needs the pointer.
    mouse_.pressed = mouse_.released = false;
    mouse_.x = 100;
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
    mouse_.x = 12;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E6.3:100001"}));
}

TEST_F(StepEvents, MouseEnterAndLeaveFireOnTheChange) {
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventMouse, 10}, {kEventMouse, 11}}), {Inst(0, 100001, 10, 10)}));
    ASSERT_TRUE(Start());
    TakeLog();
    // The first step is taken with the pointer outside, so it settles the starting state. No leave
    // event may come from it, as the pointer was never inside.
    mouse_.x = 100;
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
    mouse_.x = 12;
    mouse_.y = 12;
    // Two steps are run with the pointer inside, yet one enter event is expected: staying inside
    // does not repeat it.
    DoAStep();
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E6.10:100001"}));
    mouse_.x = 100;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E6.11:100001"}));
}

TEST_F(StepEvents, OutsideViewAndBoundaryViewEveryStep) {
    DataFileWriter w;
    // Numbers 40 and 50 belong to view 0 and number 41 to view 1.
    w.AddObject(Object("o", {{OTHER, 40}, {OTHER, 50}, {OTHER, 41}}));
    Room r;
    r.flags = kRoomViewsEnabled;
    kwdata::RoomView v;
    v.visible = true;
    v.viewWidth = 100;
    v.viewHeight = 100;
    r.views = {v};
    // The first instance lies beyond the 100-wide view and the second well within it, so just the
    // first one may log.
    r.instances = {Inst(0, 100001, 150, 50), Inst(0, 100002, 50, 50)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    TakeLog();
    // The second step repeats both events, which shows that they depend on the present position
    // and not on a change.
    DoAStep();
    DoAStep();
    // View 1 is not visible: its events never fire.
    EXPECT_EQ(TakeLog(), (Lines{"E7.40:100001", "E7.50:100001", "E7.40:100001", "E7.50:100001"}));
}

TEST_F(StepEvents, DepthChangesAreSortedAtTheEndOfTheGroup) {
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventStep, 0}}), {Inst(0, 100001), Inst(0, 100002)}));
    ASSERT_TRUE(Start());
    spine_test::OnEvent() = [](CInstance* self, int32_t, int32_t) {
        if (self->m_ID == 100001) {
            // Setting the depth does not move the instance in the list. It is queued instead,
            // because the list is being walked while its events run; AddUnique keeps a second
            // request from queueing it twice.
            self->m_Depth = 10;
            g_ResortList.AddUnique(self);
        }
    };
    DoAStep();
    // 100001 was first in the list and its depth of 10 puts it behind 100002. The queue must be
    // empty afterwards so that the next group does not sort again for nothing.
    EXPECT_EQ(Run_CurrentRoom()->m_Active.first->m_ID, 100002);
    EXPECT_EQ(Run_CurrentRoom()->m_Active.last->m_ID, 100001);
    EXPECT_EQ(g_ResortList.count, 0);
}

TEST_F(StepEvents, DeactivatedInstancesMoveListsAndGetNoEvents) {
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{kEventStep, 0}}), {Inst(0, 100001), Inst(0, 100002)}));
    ASSERT_TRUE(Start());
    CInstance* off = InstanceMap_Find(100002);
    // The field just records the wish. Setting g_ActivationChanged announces it, and
    // UpdateActiveLists then moves the instance between the two lists.
    off->m_Deactivated = 1;
    g_ActivationChanged = true;
    UpdateActiveLists();
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 1);
    EXPECT_EQ(Run_CurrentRoom()->m_Deactivated.count, 1);
    TakeLog();
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E3.0:100001"}));
    // The pointer is still good here, since deactivating moves the instance to another list and
    // does not delete it.
    off->m_Deactivated = 0;
    g_ActivationChanged = true;
    UpdateActiveLists();
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E3.0:100001", "E3.0:100002"}));
}

TEST_F(StepEvents, FrozenWhileInactiveRunsNoEventsButDeltaTimeAdvances) {
    DataFileWriter w;
    // The option has to be set before loading, because the run time reads it from the game's data
    // into g_GameOptions.
    w.Options().flags = kOptionFreezeWhenInactive;
    w.AddObject(Object("o", {{kEventStep, 0}}));
    Room r;
    r.instances = {Inst(0, 100001)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(g_GameOptions.freezeWhenInactive);
    ASSERT_TRUE(Start());
    TakeLog();
    mouse_.active = false;
    // With the previous time at 0 the difference is the present time itself, so after the step
    // g_DeltaTime and the newly stored g_PreviousStepTime must be equal.
    g_PreviousStepTime = 0;
    const int64_t steps = g_StepCounter;
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_GT(g_DeltaTime, 0);
    EXPECT_EQ(static_cast<uint64_t>(g_DeltaTime), g_PreviousStepTime);
    // A frozen step keeps the clock going but does not count as a step.
    EXPECT_EQ(g_StepCounter, steps);
    mouse_.active = true;
    DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E3.0:100001"}));
}

TEST_F(StepEvents, AsyncEventsOnlyForTheirSubtypesAndUnfiltered) {
    ASSERT_TRUE(LoadOneObjectRoom(Object("o", {{OTHER, 62}, {OTHER, 68}, {OTHER, 66}}), {Inst(0, 100001)}));
    ASSERT_TRUE(Start());
    TakeLog();
    RoomChangeCode = 0;  // a pending change does not hold asynchronous events back
    // All three numbers are on the object, but just 62 gets through to it.
    for (int32_t subtype : {62, 68, 66}) PerformAsyncEvent(subtype);
    // Set back to -1, so that the change to room 0 faked above does not stay pending.
    RoomChangeCode = -1;
    EXPECT_EQ(TakeLog(), (Lines{"E7.62:100001"}));
}

}  // namespace KW_LOCAL
}  // namespace
