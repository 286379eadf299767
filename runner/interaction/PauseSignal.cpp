#include "interaction/PauseSignal.h"

#include "core/Console.h"
#include "interaction/AchievementCache.h"

namespace {
bool g_PauseRequested = false;
bool g_Paused = false;
}  // namespace

void Zuna_RegisterPauseEvent() { g_PauseRequested = true; }

void Zuna_FrameHook() {
    AchievementCache_Step();
    if (g_PauseRequested) {
        g_pMainConsole->Output("Pause event has been registered for this frame\n");
        g_Paused = true;
        g_PauseRequested = false;
    } else if (g_Paused) {
        g_pMainConsole->Output("Pause event has been unregistered\n");
        g_Paused = false;
    }
}

bool Pause_Requested() { return g_PauseRequested; }
void Pause_CancelRequest() { g_PauseRequested = false; }
bool Pause_IsPaused() { return g_Paused; }

void Pause_Reset() {
    g_PauseRequested = false;
    g_Paused = false;
}
