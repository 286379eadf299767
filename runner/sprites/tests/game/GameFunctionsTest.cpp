// The game family in a running game: creating, destroying and finding instances, activation
// within a step, the collision queries through a precise sprite's hole, mouse events on a
// stretched widget, paths followed by the step, saving and loading, and argument handling.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/GlobalTables.h"
#include "core/tests/support/TempFolder.h"
#include "game/SavedGame.h"
#include "game/Step.h"
#include "sprites/tests/game/GameWorld.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using Lines = std::vector<std::string>;

// Adds nothing to GameWorld; it names the suite. GoogleTest builds a new object for each test and
// runs SetUp again, so sprite indices, paths and the log do not carry over from one test to the
// next.
class GameFunctions : public GameWorld {};

TEST_F(GameFunctions, CreatingDestroyingAndEndingThroughTheTypedEntries) {
    DataFileWriter w;
    w.AddObject(SpriteObject("a", spriteBlock, {{kEventCreate, 0}, {kEventDestroy, 0}}));
    StartGame(w, {Inst(0, 100001)});
    EXPECT_EQ(Call("instance_create", nullptr, {5, 5, 99}), -1);
    EXPECT_EQ(Messages(), (Lines{"Creating instance for non-existing object: 99"}));
    // Object 0 has a create event, so the new instance leaves one log line of the form
    // E<type>.<subtype>:<instance id>. The line from the room's own instance 100001 is gone
    // already, because StartGame empties the log.
    const int32_t id = Instance_Create_Direct(30, 40, 0);
    ASSERT_GT(id, 100001);
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:" + std::to_string(id)}));
    CInstance* made = InstanceMap_Find(id);
    EXPECT_FLOAT_EQ(made->m_X, 30);
    // Ids are handed out in sequence. This instance's create line stays in the log until the
    // TakeLog below, where it comes ahead of the destroy line.
    EXPECT_EQ(Call("instance_create", nullptr, {1, 2, 0}), id + 1);

    Instance_Destroy_Direct(made);
    // A second destroy of the same instance, this time through the script built-in, must not run
    // the destroy event again: the log holds a single E1.0 line.
    Call("instance_destroy", made, {});
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:" + std::to_string(id + 1), "E1.0:" + std::to_string(id)}));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, id));

    // Ending the game only leaves a request in RoomChangeCode, which is readable at once without a
    // step. Ending is -100; the restart tested further down is -200.
    Game_End_Direct();
    EXPECT_EQ(RoomChangeCode, -100);
}

TEST_F(GameFunctions, InstanceExistsFollowsLiveInstancesAndThisStepsActivations) {
    DataFileWriter w;
    w.AddObject(SpriteObject("parent", spriteBlock));
    GameObject child = SpriteObject("child", spriteBlock);
    child.parent = 0;
    w.AddObject(child);
    w.AddObject(SpriteObject("lonely", spriteBlock));
    StartGame(w, {Inst(1, 100001), Inst(1, 100002, 100, 100)});
    CInstance* a = InstanceMap_Find(100001);
    struct Case {
        int32_t target;
        bool exists;
    };
    // Both live instances are of object 1, so 0 matches through the parent link and 2 finds
    // nothing. TARGET_OTHER is false because the other instance passed is null, while TARGET_SELF
    // resolves to a. 77 and 99999 are neither a known object nor a live id, and -5 is no target
    // that matches.
    for (const Case& c : {Case{100001, true}, Case{0, true}, Case{1, true}, Case{2, false}, Case{77, false},
                          Case{TARGET_ALL, true}, Case{TARGET_NOONE, false}, Case{TARGET_SELF, true},
                          Case{TARGET_OTHER, false}, Case{99999, false}, Case{-5, false}})
        EXPECT_EQ(Instance_Exists(a, nullptr, c.target), c.exists) << c.target;

    // Deactivated: gone for every target once the step has moved them.
    Call("instance_deactivate_object", a, {0});
    // The lists have not moved yet, but a lookup by id already treats the instance as gone.
    EXPECT_FALSE(Instance_Exists(a, nullptr, 100001));
    UpdateActiveLists();
    // Deactivating object 0 takes in its child's instances, so both go, including the one that
    // made the call.
    EXPECT_EQ(Run_CurrentRoom()->m_Deactivated.count, 2);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, 1));
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, TARGET_ALL));
    EXPECT_EQ(Call("instance_exists", nullptr, {1}), 0);
    // Activated again: found through the step's list of changed instances before the lists move.
    Call("instance_activate_object", nullptr, {100002});
    // Object 0 is found through 100002, whose object 1 has object 0 as parent. 100001 was not
    // named in the activation and must stay hidden.
    EXPECT_EQ(Call("instance_exists", nullptr, {0}), 1);
    EXPECT_FALSE(Instance_Exists(nullptr, nullptr, 100001));
    UpdateActiveLists();
    // With the list of changed instances emptied by the update, the answers below have to come
    // from the room's active list, which now holds 100002 alone.
    EXPECT_EQ(g_ReactivatedList.count, 0);
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 1);
    EXPECT_EQ(Call("instance_exists", nullptr, {1}), 1);
    EXPECT_EQ(Call("instance_number", nullptr, {1}), 1);
}

TEST_F(GameFunctions, RegionsAndNotMe) {
    DataFileWriter w;
    w.AddObject(SpriteObject("o", spriteBlock));
    w.AddObject(Object("bare", {}));  // no sprite: tested by its position
    StartGame(w, {Inst(0, 100001, 0, 0), Inst(0, 100002, 100, 0), Inst(1, 100003, 50, 50), Inst(1, 100004, 300, 300)});
    CInstance* self = InstanceMap_Find(100001);
    // The region (10, 0)-(110, 60) touches 100002's box and holds 100003's position.
    Call("instance_deactivate_region", self, {10, 0, 100, 60, 1, 1});
    UpdateActiveLists();
    // The caller's box 0..15 also overlaps the region, which starts at x = 10. It survives because
    // the last argument, notme, is 1. 100004 at (300, 300) is simply out of reach.
    EXPECT_EQ(Call("instance_exists", nullptr, {100001}), 1);
    EXPECT_EQ(Call("instance_exists", nullptr, {100002}), 0);
    EXPECT_EQ(Call("instance_exists", nullptr, {100003}), 0);
    EXPECT_EQ(Call("instance_exists", nullptr, {100004}), 1);
    // Outside (inside false): those beyond the region change.
    Call("instance_activate_region", nullptr, {0, 0, 60, 60, 0});
    UpdateActiveLists();
    // 100002 at x = 100 lies beyond the region's right edge at 60 and comes back; 100003 at (50,
    // 50) lies within it and stays deactivated.
    EXPECT_EQ(Call("instance_exists", nullptr, {100002}), 1);
    EXPECT_EQ(Call("instance_exists", nullptr, {100003}), 0);
    Call("instance_deactivate_all", self, {1});
    UpdateActiveLists();
    // The argument 1 spares the caller, so self is the single active instance and therefore the
    // first in the list.
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 1);
    EXPECT_EQ(Run_CurrentRoom()->m_Active.first, self);
    Call("instance_activate_all", nullptr, {});
    UpdateActiveLists();
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 4);
}

TEST_F(GameFunctions, QueriesAnswerIdsOrNoone) {
    DataFileWriter w;
    w.AddObject(SpriteObject("o", spriteBlock));
    w.AddObject(SpriteObject("other", spriteBlock));
    StartGame(w, {Inst(0, 100001, 0, 0), Inst(0, 100002, 100, 0)});
    CInstance* a = InstanceMap_Find(100001);
    CInstance* b = InstanceMap_Find(100002);
    EXPECT_EQ(Call("collision_point", a, {500, 500, TARGET_ALL, 0, 0}), TARGET_NOONE);
    EXPECT_EQ(Call("collision_point", a, {5, 5, TARGET_ALL, 1, 0}), 100001);
    // The same point as above, with the final argument set: the caller is left out even when it is
    // the only hit, and also when the target names it by id.
    EXPECT_EQ(Call("collision_point", a, {5, 5, TARGET_ALL, 1, 1}), TARGET_NOONE) << "notme";
    EXPECT_EQ(Call("collision_point", a, {5, 5, 100001, 1, 1}), TARGET_NOONE) << "notme by id";
    EXPECT_EQ(Call("collision_point", a, {5, 5, -7, 1, 0}), TARGET_NOONE);
    // This rectangle and the line below touch both boxes, 0..15 and 100..115, so notme decides the
    // answer. The circle reaches left from x = 120 to 110 and meets the second box alone.
    EXPECT_EQ(Call("collision_rectangle", a, {10, 10, 110, 12, 0, 0, 1}), 100002);
    EXPECT_EQ(Call("collision_circle", a, {120, 8, 10, 0, 0, 1}), 100002);
    EXPECT_EQ(Call("collision_line", a, {-5, 8, 200, 8, 0, 0, 1}), 100002);
    EXPECT_EQ(Call("collision_ellipse", a, {200, 0, 220, 20, TARGET_ALL, 0, 0}), TARGET_NOONE);

    // The mark is set by hand rather than by instance_destroy so that it can be cleared again
    // below and b reused for the distance checks.
    b->m_MarkedDestroyed = 1;
    EXPECT_EQ(Call("instance_find", nullptr, {TARGET_ALL, 0}), 100001);
    EXPECT_EQ(Call("instance_find", nullptr, {TARGET_ALL, 1}), TARGET_NOONE) << "destroyed ones are skipped";
    EXPECT_EQ(Call("instance_find", nullptr, {100001, 1}), TARGET_NOONE);
    EXPECT_EQ(Call("instance_number", a, {TARGET_SELF}), 1);
    EXPECT_EQ(Call("instance_number", a, {TARGET_OTHER}), 1);
    EXPECT_EQ(Call("distance_to_object", a, {1}), 1000000) << "no instance of the object";
    b->m_MarkedDestroyed = 0;
    // Distances run between box edges, not positions: a's right edge is 15 and b's left edge is
    // 100, giving 85. For the point (20, 10), y lies within a's rows, so just 20 - 15 = 5 remains.
    EXPECT_EQ(Call("distance_to_object", a, {0}), 100 - 15);
    EXPECT_EQ(Call("distance_to_point", a, {20, 10}), 5);
    // b's box becomes 10..25 in both directions. Hence (3, 3) lies in a alone, (20, 20) in b
    // alone, and a tried at (12, 12) would cover 12..27 and meet b.
    b->SetPosition(10, 10);
    EXPECT_EQ(Call("distance_to_object", a, {100002}), 0) << "overlapping boxes";
    EXPECT_EQ(Call("position_empty", nullptr, {300, 300}), 1);
    EXPECT_EQ(Call("position_meeting", a, {3, 3, TARGET_SELF}), 1);
    EXPECT_EQ(Call("instance_position", nullptr, {20, 20, TARGET_ALL}), 100002);
    EXPECT_EQ(Call("instance_place", a, {12, 12, TARGET_ALL}), 100002);
}

TEST_F(GameFunctions, PlaceTestsCollisionPointAndContactPassThroughTheHoleOfAPreciseSprite) {
    DataFileWriter w;
    w.AddObject(SpriteObject("ring", spriteRing, {{kEventCollision, 1}}, true));
    w.AddObject(SpriteObject("ball", spriteBall, {{kEventCollision, 0}}));
    // The ring at (100, 100): hole 104..111. The ball (2 × 2) sits at (105, 106) in the hole.
    StartGame(w, {Inst(0, 100001, 100, 100), Inst(1, 100002, 105, 106)});
    CInstance* ball = InstanceMap_Find(100002);
    EXPECT_EQ(Call("place_meeting", ball, {105, 106, 0}), 0);
    // At x = 103 the ball covers columns 103 and 104. Column 103 is still ring, so one pixel
    // column is enough for a hit; at 105 it covers 105 and 106, wholly in the hole.
    EXPECT_EQ(Call("place_meeting", ball, {103, 106, 0}), 1);
    // The ring is created solid, so a free place here means the precise shape was tested and not
    // the box, which surrounds the ball.
    EXPECT_EQ(Call("place_free", ball, {105, 106}), 1);
    EXPECT_EQ(Call("collision_point", nullptr, {107, 107, 0, 1, 0}), TARGET_NOONE);
    EXPECT_EQ(Call("collision_point", nullptr, {107, 107, 0, 0, 0}), 100001) << "by the box alone";
    // Moving right until the next pixel would meet the ring: the ball's right edge at 111.
    Call("move_contact_solid", ball, {0, 20});
    // The ball is two pixels wide, so x = 110 covers 110..111 and column 112 would be ring. It
    // stops after 5 of the 20 pixels allowed.
    EXPECT_FLOAT_EQ(ball->m_X, 110);
    DoAStep();
    // The boxes overlap throughout, so a collision line (E4) would mean the step had ignored the
    // ring's precise mask.
    for (const std::string& line : TakeLog()) EXPECT_EQ(line.rfind("E4.", 0), std::string::npos) << line;
    ball->SetPosition(103, 106);
    DoAStep();
    const Lines log = TakeLog();
    // Counts the ring's own event against object 1 and leaves other log lines open, such as the
    // ball's event against object 0.
    EXPECT_EQ(std::count(log.begin(), log.end(), "E4.1:100001"), 1);
}

TEST_F(GameFunctions, MouseEventsUseTheBoxOfAWidgetStretchedByItsYScale) {
    DataFileWriter w;
    w.AddObject(SpriteObject("widget", spriteWidget, {{kEventMouse, 4}}));
    RoomInstance tall = Inst(0, 100001, 40, 40);
    tall.scaleY = 3;  // box 40..47 × 40..63
    StartGame(w, {tall});
    pointer.pressed = true;
    pointer.x = 42;
    pointer.y = 63;
    DoAStep();
    // The sprite is 8 pixels high, so the scale of 3 gives 24 rows, 40 + 24 - 1 = 63. Unscaled,
    // the box would end at 47 and the press at 63 would miss.
    EXPECT_EQ(TakeLog(), (Lines{"E6.4:100001"}));
    // The button still reads as pressed, so the one row beyond the box is the sole reason for the
    // empty log.
    pointer.y = 64;
    DoAStep();
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(GameFunctions, TheStepFollowsAPathAndRunsTheEndOfPathEventOnce) {
    DataFileWriter w;
    w.AddObject(SpriteObject("walker", spriteBlock, {{kEventOther, 8}}));
    StartGame(w, {Inst(0, 100001, 200, 50)});
    const int32_t path = Path_Add();
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(10, 0, 100);
    CInstance* walker = InstanceMap_Find(100001);
    // Speed 4, end action 0 and relative placement: the path's start is laid on the walker's
    // position (200, 50). The path is 10 long, so one step covers 4 / 10 = 0.4 of it and reaches x
    // = 204.
    Call("path_start", walker, {static_cast<double>(path), 4, 0, 0});
    DoAStep();
    EXPECT_FLOAT_EQ(walker->m_X, 204);
    EXPECT_FLOAT_EQ(walker->m_PathPosition, 0.4f);
    // The second step reaches 0.8 and the third the end. The remaining three run without a path,
    // which shows that the event is not repeated and x rests at 210.
    for (int i = 0; i < 5; ++i) DoAStep();
    EXPECT_EQ(TakeLog(), (Lines{"E7.8:100001"}));
    EXPECT_FLOAT_EQ(walker->m_X, 210);
    EXPECT_EQ(walker->m_PathIndex, -1);
    // path_end only clears the index.
    Call("path_start", walker, {static_cast<double>(path), -4, 3, 1});
    EXPECT_FLOAT_EQ(walker->m_X, 10) << "absolute, running backwards: at the end";
    Call("path_end", walker, {});
    EXPECT_EQ(walker->m_PathIndex, -1);
    // The speed outlives path_end, so a maintainer should test m_PathIndex, not m_PathSpeed, to
    // learn whether a path is being followed.
    EXPECT_FLOAT_EQ(walker->m_PathSpeed, -4);
}

TEST_F(GameFunctions, MotionPlanningAndGridsReportMissingPaths) {
    DataFileWriter w;
    w.AddObject(SpriteObject("o", spriteBlock));
    StartGame(w, {Inst(0, 100001, 0, 0)});
    CInstance* in = InstanceMap_Find(100001);
    // Path 99 does not exist. The handler reports it and leaves the result as it was instead of
    // writing a failure value; the three calls of this kind account for the three messages below.
    EXPECT_TRUE(LeavesResult("mp_linear_path", in, {99, 50, 0, 2, 0})) << "no result";
    EXPECT_TRUE(LeavesResult("mp_potential_path_object", in, {99, 50, 0, 2, 2, 0}));
    const double grid = Call("mp_grid_create", nullptr, {0, 0, 10, 10, 32, 32});
    EXPECT_EQ(grid, 0);
    EXPECT_TRUE(LeavesResult("mp_grid_path", nullptr, {grid, 99, 16, 16, 300, 16, 0}));
    EXPECT_EQ(Messages(), (Lines{"Trying to assign to a non-existing path.", "Trying to assign to a non-existing path.",
                                 "Trying to assign to a non-existing path."}));
    // A cell width of 0 is refused with -1, whereas the first valid grid got index 0. A caller
    // must therefore compare with -1 and not treat 0 as failure.
    EXPECT_EQ(Call("mp_grid_create", nullptr, {0, 0, 10, 10, 0, 32}), -1);
    // The target is 3 away and the step is 5, so the move ends exactly on the target instead of
    // overshooting, and 1 reports arrival.
    EXPECT_EQ(Call("mp_linear_step", in, {3, 0, 5, 0}), 1);
    EXPECT_FLOAT_EQ(in->m_X, 3);
    const double path = Path_Add();
    EXPECT_EQ(Call("mp_grid_path", nullptr, {grid, path, 16, 16, 300, 16, 0}), 1);
    // With cells of 32, x = 16 is in column 0 and x = 300 in column 9 (300 / 32 = 9.4), both in
    // row 0. The straight way crosses 10 cells, one point for each.
    EXPECT_EQ(Path_Get(static_cast<int32_t>(path))->GetPointCount(), 10);
    // The instance now stands at x = 3, so its box 3..18 fits in the first column, which ends at
    // 31. Cell (0, 0) becomes blocked (-1) and its neighbour stays 0.
    Call("mp_grid_add_instances", in, {grid, TARGET_SELF, 0});
    EXPECT_EQ(Call("mp_grid_get_cell", nullptr, {grid, 0, 0}), -1);
    EXPECT_EQ(Call("mp_grid_get_cell", nullptr, {grid, 1, 0}), 0);
}

TEST_F(GameFunctions, RoomsOrderAndTheGeometricTestsThroughTheRegistry) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room second;
    second.name = "second";
    w.AddRoom(second);
    StartGame(w, {});
    // Rooms: 0 "second", 1 the fixture's room; the order is the room list.
    EXPECT_EQ(Call("room_next", nullptr, {0}), 1);
    EXPECT_EQ(Call("room_next", nullptr, {1}), -1);
    EXPECT_EQ(Call("room_previous", nullptr, {0}), -1);
    // A room that does not exist gives the same -1 as having no room before the first one.
    EXPECT_EQ(Call("room_previous", nullptr, {7}), -1);
    EXPECT_EQ(Call("transition_exists", nullptr, {0}), -1);
    // The far edges count as inside. Corners given in reverse order are not swapped, so the next
    // rectangle contains nothing, not even a point between them.
    EXPECT_EQ(Call("point_in_rectangle", nullptr, {5, 5, 0, 0, 5, 5}), 1);
    EXPECT_EQ(Call("point_in_rectangle", nullptr, {5, 5, 10, 10, 0, 0}), 0);
    Call("game_restart", nullptr, {});
    EXPECT_EQ(RoomChangeCode, -200);
}

TEST_F(GameFunctions, HandlersReadOnlyTheArgumentsPassed) {
    DataFileWriter w;
    w.AddObject(SpriteObject("o", spriteBlock));
    StartGame(w, {Inst(0, 100001, 400, 400)});
    // Argument errors end the game rather than the process while an exit path is set.
    g_GameExitPathSet = true;
    CInstance* self = InstanceMap_Find(100001);
    // Walks the whole registry, so a newly registered function is covered without being listed
    // here. SCOPED_TRACE puts its name in a failure message.
    for (int index = 0; index < Function_Count(); ++index) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(index, &name, &handler, &argc, &flag);
        SCOPED_TRACE(name);
        // Clearing first guarantees that Messages()[0] below comes from this handler and not from
        // the one before.
        loader_test::Reports().clear();
        DynValue result = DynValue_Undefined();
        // No argument array at all: a handler that reads one it was not given fails here.
        Function_SetCurrent(Function_GetEntry(index));
        kwtest::CallHandler(handler, &result, self, self, 0, nullptr);
        DynValue_Free(&result);
        // Functions registered with an argument count above 0 must complain about the first
        // missing argument. The two transition functions are exempt from the message but are still
        // called without arguments.
        if (argc > 0 && std::string(name) != "transition_define" && std::string(name) != "transition_exists") {
            ASSERT_FALSE(Messages().empty());
            EXPECT_NE(Messages()[0].find("argument 1 incorrect type"), std::string::npos) << Messages()[0];
        }
        // Handlers such as game_restart leave a request here; resetting it keeps that request from
        // reaching the next handler's call.
        RoomChangeCode = -1;
    }
}

// Adds a private save location to the game world, so that saving and loading work on real files
// under a temporary folder.
class GameSaving : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        std::filesystem::create_directories(root_.Path("data/GameSaving"));
        // The data home joined with the game name gives data/GameSaving under the temporary root,
        // the folder created above and the one in which the test looks for its file.
        setenv("XDG_DATA_HOME", root_.Path("data").c_str(), 1);
        LoadSave_SetGameName("GameSaving");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(root_.Path("bundle").c_str());
        LoadSave_ResetAreas();
        // Load requests wait in a queue outside the fixture, so it is emptied before and after
        // each test; a leftover request would otherwise be processed in the wrong game.
        Game_ClearLoadQueue();
    }
    void TearDown() override {
        Game_ClearLoadQueue();
        GameWorld::TearDown();
        Buffer_DeleteAll();
    }
    kwtest::TempFolder root_{"kwgamesave"};
};

TEST_F(GameSaving, GameSaveThenGameLoadRestoresAMovedInstance) {
    DataFileWriter w;
    w.AddObject(SpriteObject("o", spriteBlock));
    StartGame(w, {Inst(0, 100001, 10, 20)});
    CInstance* in = InstanceMap_Find(100001);
    // Direction 0 with speed 45 moves the instance right in one step, from 10 to 55. The saved
    // state thus differs from the room's starting state, and a mere restart of the room could not
    // pass.
    Call("motion_set", in, {0, 45});
    DoAStep();
    ASSERT_FLOAT_EQ(in->m_X, 55);
    std::vector<DynValue> name;
    name.push_back(Text("one.sav"));
    Call("game_save", in, std::move(name));
    // The file must be there as soon as game_save returns, with no queue processing in between.
    ASSERT_TRUE(std::filesystem::exists(root_.Path("data/GameSaving/one.sav")));
    // Moves the instance away from the saved place, so that finding 55 again proves the load and
    // not an unchanged instance.
    in->SetPosition(1, 1);
    std::vector<DynValue> again;
    again.push_back(Text("one.sav"));
    Call("game_load", in, std::move(again));
    // game_load only queues its request; this call carries it out. The instance is then looked up
    // again by id, since the pointer taken before the load should not be relied on afterwards.
    ASSERT_TRUE(Game_ProcessQueuedLoadSave());
    CInstance* loaded = InstanceMap_Find(100001);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->m_X, 55);
    EXPECT_FLOAT_EQ(loaded->m_Y, 20);
    EXPECT_FLOAT_EQ(loaded->m_Speed, 45);
}

}  // namespace KW_LOCAL
}  // namespace
