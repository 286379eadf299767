/*
 * Two flags carry a pause request to the scripts. Zuna_FrameHook turns the request into the paused
 * state on its next call and ends that state on the call after, while a cancel drops a request
 * that has not been stepped yet.
 */
#include "interaction/PauseSignal.h"

#include "core/Console.h"
#include "interaction/AchievementCache.h"

namespace {
namespace KW_LOCAL {
bool g_PauseRequested = false;
bool g_Paused = false;
}  // namespace KW_LOCAL
}  // namespace

void Zuna_RegisterPauseEvent() { KW_LOCAL::g_PauseRequested = true; }

void Zuna_FrameHook() {
    using namespace KW_LOCAL;
    AchievementCache_Step();
    // Tested before the paused state, so a request made during the paused step keeps the state for
    // one more step.
    if (g_PauseRequested) {
        g_pMainConsole->Output("Pause event has been registered for this frame\n");
        g_Paused = true;
        g_PauseRequested = false;
    } else if (g_Paused) {
        g_pMainConsole->Output("Pause event has been unregistered\n");
        g_Paused = false;
    }
}

bool Pause_Requested() { return KW_LOCAL::g_PauseRequested; }
void Pause_CancelRequest() { KW_LOCAL::g_PauseRequested = false; }
bool Pause_IsPaused() { return KW_LOCAL::g_Paused; }

void Pause_Reset() {
    KW_LOCAL::g_PauseRequested = false;
    KW_LOCAL::g_Paused = false;
}
