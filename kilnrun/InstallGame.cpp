// The game's own state as the variables, the window and the constants read it: the frame rates
// (fps_real is the debug overlay's measure), the clock and the date, the program's path, the
// options chunk, the running room's size and views, the built-in variables of instances and the resource names;
// and what a process ending outside the shutdown still does.
#include "core/Constants.h"
#include "core/ProcessExit.h"
#include "core/Variables.h"
#include "game/GameHeader.h"
#include "game/GameStart.h"
#include "game/GlobalVariables.h"
#include "game/MainLoop.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "game/Scripts.h"
#include "game/Startup.h"
#include "game/TimeLine.h"
#include "game/Timing.h"
#include "game/WindowProc.h"
#include "graphics/DebugOverlay.h"
#include "interaction/Dates.h"
#include "kilnrun/KilnRun.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

void InstallGameState() {
    GameStateHooks& g = g_GameStateHooks;
    g.fps = [] { return g_FrameTiming.fps; };
    g.fpsReal = [] { return static_cast<double>(DebugOverlay_FrameRate()); };
    g.timeMicroseconds = Timing_Time;
    g.currentTime = Date_CurrentTime;
    g.programPath = GetExecutablePath;
}

// A process that ends outside the shutdown (a run-time error, memory running out) still writes
// the files the game left open and a changed high-score table, and removes its temporary folder.
void InstallExitWork() {
    Process_AddExitWork([] {
        Startup_WriteWhatTheGameLeft(false);
        Platform_RemoveTempDirectory();
    });
}

void InstallWindowReaders() {
    g_WindowHooks.showCursorOption = [] { return g_GameOptions.showCursor; };
    g_WindowHooks.altEnterOption = [] { return g_GameOptions.altEnter; };
    g_WindowHooks.getRoomSize = [](int32_t* width, int32_t* height) {
        const CGameRoom* room = Run_CurrentRoom();
        if (room == nullptr) return false;
        *width = room->m_Width;
        *height = room->m_Height;
        return true;
    };
    g_WindowHooks.isViewVisible = [](int32_t view) {
        const CGameRoom* room = Run_CurrentRoom();
        if (room == nullptr || view < 0 || view >= ROOM_VIEW_COUNT) return false;
        return room->m_pViews[view] != nullptr && room->m_pViews[view]->visible;
    };
}

void InstallResourceNames() {
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_OBJECT] = Object_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_TIMELINE] = TimeLine_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SCRIPT] = Script_Find;
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_ROOM] = Room_Find;
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallGame() {
    using namespace KW_LOCAL;
    InstallGameState();
    InstallExitWork();
    InstallWindowReaders();
    InstallResourceNames();
    Variable_InstallInstanceHooks();
}
