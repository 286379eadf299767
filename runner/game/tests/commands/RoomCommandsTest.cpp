// Room navigation through the room-change code, game end and restart, and the screen save.
#include "game/RoomCommands.h"
#include "game/tests/builtinvars/SpineFixture.h"

namespace {
namespace KW_LOCAL {
using namespace spine_test;

// Runs the room and game commands and looks at what they leave behind. None of the cases waits for
// a room to change: a command only stores a value in the global RoomChangeCode, a room index for
// navigation or a negative code for ending, restarting and failing. Refusals also add an entry to
// Reports(), whose fatal flag separates an aborting error from a mere notice.
class RoomCommands : public SpineTest {};

TEST_F(RoomCommands, NavigationSetsTheRoomChangeCode) {
    struct Case {
        int32_t current;
        void (*command)();
        int expectedCode;
        const char* message;  // fatal report, or null
    };
    const Case cases[] = {
        {0, Command_RoomGotoNext, 1, nullptr},
        {2, Command_RoomGotoNext, -400, "Moving to next room after the last room."},
        {2, Command_RoomGotoPrevious, 1, nullptr},
        {0, Command_RoomGotoPrevious, -400, "Moving to previous room before the first room."},
        {1, Command_RoomRestart, 1, nullptr},
        {1, Command_GameEnd, -100, nullptr},
        {1, Command_GameRestart, -200, nullptr},
    };
    for (const Case& c : cases) {
        // State is global and outlives a row: a report left from a failing row would break the
        // empty check of the next one.
        RoomChangeCode = -1;
        Reports().clear();
        roomIndex = c.current;
        g_RunState.transitionKind = 3;
        c.command();
        EXPECT_EQ(RoomChangeCode, c.expectedCode) << c.current;
        if (c.message) {
            ASSERT_EQ(Reports().size(), 1u);
            EXPECT_EQ(Reports()[0].message, c.message);
            EXPECT_TRUE(Reports()[0].fatal);
        } else {
            EXPECT_TRUE(Reports().empty());
        }
    }
}

TEST_F(RoomCommands, GotoAMissingRoomAborts) {
    // Starts nonzero so that the 0 expected below shows the command itself cleared it.
    g_RunState.transitionKind = 4;
    Command_RoomGoto(7);
    EXPECT_EQ(RoomChangeCode, -400);
    EXPECT_EQ(g_RunState.transitionKind, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, "Unexisting room number: 7");
    EXPECT_TRUE(Reports()[0].fatal);
}

TEST_F(RoomCommands, ScreenSaveNeedsAName) {
    Command_ScreenSave("");
    Command_ScreenSave(nullptr);
    // One report for the empty name and one for the null pointer.
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].message, "Trying to save screen to empty image file name.");
    EXPECT_FALSE(Reports()[0].fatal);
}

}  // namespace KW_LOCAL
}  // namespace
