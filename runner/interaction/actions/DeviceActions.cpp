// Actions on CD audio (an absent device here), the cursor, web pages, the window and
// snapshots.
#include <unistd.h>

#include <string>

#include "audio/CDAudio.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/RoomCommands.h"
#include "game/WindowProc.h"
#include "interaction/actions/ActionHandlers.h"
#include "storage/FileFunctions.h"

// Passes CD audio, cursor, web page, window and snapshot actions on to the runner's own commands.
// Each handler reads its arguments from args by position, and the two CD queries answer through
// result. The handlers share no state of their own; the cursor sprite goes into g_RunState.
KW_ACTION(A_CDPlay) { CDAudio_Play(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }
KW_ACTION(A_CDStop) { CDAudio_Stop(); }
KW_ACTION(A_CDPause) { CDAudio_Pause(); }
KW_ACTION(A_CDResume) { CDAudio_Resume(); }
KW_ACTION(A_CDPresent) { Action_SetFlag(result, CDAudio_Present()); }
KW_ACTION(A_CDPlaying) { Action_SetFlag(result, CDAudio_IsPlaying()); }

KW_ACTION(A_SetCursor) {
    g_RunState.cursorSprite = Arg_GetInt32(args, 0);
    Window_SetCursor(Arg_GetInt32(args, 1) > 0 ? 0 : -1);  // the system cursor, or none
}

KW_ACTION(A_Webpage) {
    // Only a string value yields an address; for other kinds it stays null and the failure report
    // below is reached without trying to open anything.
    const char* address = args[0].Kind() == VALUE_STRING ? DynValue_GetText(&args[0]) : nullptr;
    char folder[4096];
    // getcwd fails when the path does not fit the buffer, leaving its contents undefined, so null
    // is passed instead.
    const bool haveFolder = getcwd(folder, sizeof folder) != nullptr;
    if (address == nullptr || !Support_ShellExecute(address, "", haveFolder ? folder : nullptr))
        ReportRuntimeError("Failed to open the webpage.", false);
}

// 1 a window, 2 full screen, anything else toggles.
KW_ACTION(A_Fullscreen) {
    const int32_t mode = Arg_GetInt32(args, 0);
    Window_SetFullscreen(mode == 1 ? false : mode == 2 ? true : !Window_GetFullscreen());
}

KW_ACTION(A_Snapshot) {
    const char* file = args[0].Kind() == VALUE_STRING ? DynValue_GetText(&args[0]) : nullptr;
    // An argument that is not text becomes an empty name, so the command does not receive null.
    Command_ScreenSave(file != nullptr ? file : "");
}
