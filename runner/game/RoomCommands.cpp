// Room navigation through the room-change code, game end and restart, and the screen save.
#include "game/RoomCommands.h"

#include <cstdio>

#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"

// Turns requests to change room, end the game or restart it into a value of the shared
// RoomChangeCode, which holds either a room index or one of the negative codes below. Nothing
// changes room here, and a later request overwrites an earlier one. Previous, next and restart
// work out an index and pass it through Command_RoomGoto, so they share its existence check.
// Saving the screen is separate and goes through the installed hook.
ScreenSaveHooks g_ScreenSaveHooks;

namespace {
namespace KW_LOCAL {

constexpr int ROOM_CHANGE_END = -100;
constexpr int ROOM_CHANGE_RESTART = -200;
constexpr int ROOM_CHANGE_ABORT = -400;

// A fatal report ends the game after the step: the code becomes "abort".
void FatalRoomError(const char* message) {
    ReportRuntimeError(message, true);
    RoomChangeCode = ROOM_CHANGE_ABORT;
}

}  // namespace KW_LOCAL
}  // namespace

void Command_RoomGoto(int32_t room) {
    RoomChangeCode = room;
    g_RunState.transitionKind = 0;
    // The index is already in RoomChangeCode, so the check has to come after it: FatalRoomError
    // then replaces the index with -400 and the missing room is not left as the request.
    if (!Command_RoomExists(room)) {
        char message[64];
        std::snprintf(message, sizeof(message), "Unexisting room number: %d", room);
        KW_LOCAL::FatalRoomError(message);
    }
}

void Command_RoomGotoPrevious() {
    const int32_t current = Command_CurrentRoomIndex();
    if (current == Command_RoomFirst()) {
        KW_LOCAL::FatalRoomError("Moving to previous room before the first room.");
        return;
    }
    Command_RoomGoto(Command_RoomPrevious(current));
}

void Command_RoomGotoNext() {
    const int32_t current = Command_CurrentRoomIndex();
    if (current == Command_RoomLast()) {
        KW_LOCAL::FatalRoomError("Moving to next room after the last room.");
        return;
    }
    Command_RoomGoto(Command_RoomNext(current));
}

void Command_RoomRestart() { Command_RoomGoto(Command_CurrentRoomIndex()); }

void Command_GameEnd() { RoomChangeCode = KW_LOCAL::ROOM_CHANGE_END; }

void Command_GameRestart() { RoomChangeCode = KW_LOCAL::ROOM_CHANGE_RESTART; }

void Command_ScreenSave(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        Runtime_NonFatalError("Trying to save screen to empty image file name.");
        return;
    }
    if (g_ScreenSaveHooks.saveScreen) g_ScreenSaveHooks.saveScreen(fileName);
}
