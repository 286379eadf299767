// Actions that pass a value, run a script or the parent's event, change rooms, set alarms,
// sleep and drive time lines.
#include <algorithm>
#include <cmath>

#include "core/RuntimeError.h"
#include "game/ErrorReport.h"
#include "game/GameStart.h"
#include "game/RoomCommands.h"
#include "game/Scripts.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/actions/ActionHandlers.h"

namespace {
namespace KW_LOCAL {
constexpr int kScriptArguments = 5;
// The upper bound of one sleep, three seconds.
constexpr double kLongestSleepMicroseconds = 3000000.0;
}  // namespace KW_LOCAL
}  // namespace

// The argument passes through unconverted, so a string stays a string in the result.
KW_ACTION(A_If) { DynValue_Assign(result, &args[0]); }

// The script always receives five arguments; its return value is the action's result.
KW_ACTION(A_ExecuteScript) {
    using namespace KW_LOCAL;
    DynValue block[kScriptArguments];
    for (int i = 0; i < kScriptArguments; ++i) {
        // Each slot is set to undefined before it is assigned, so an argument the caller left out
        // reaches the script as undefined.
        DynValue_SetUndefinedRaw(&block[i]);
        // Argument 0 is the script number, so slot i takes argument i + 1: with argc 3, slots 0
        // and 1 are filled and 2 to 4 stay undefined.
        if (1 + i < argc) DynValue_Assign(&block[i], &args[1 + i]);
    }
    // The row only points at the stack block, which therefore must outlive the call and is
    // released at the very end.
    ArrayRow row{kScriptArguments, kScriptArguments, block};
    Script_Perform(Arg_GetInt32(args, 0), self, other, kScriptArguments, result, &row);
    if (g_ErrorOccurred) {
        const char* text = DynValue_GetText(&g_LastError);
        ReportRuntimeError(text != nullptr ? text : "", false);
    }
    for (DynValue& value : block) DynValue_Free(&value);
}

KW_ACTION(A_Inherited) { F_EventInherited(result, self, other, 0, args); }

KW_ACTION(A_AnotherRoom) { Command_RoomGoto(Arg_GetInt32(args, 0)); }
KW_ACTION(A_CurrentRoom) { Command_RoomRestart(); }
KW_ACTION(A_PreviousRoom) { Command_RoomGotoPrevious(); }
KW_ACTION(A_NextRoom) { Command_RoomGotoNext(); }

// Relative: an alarm that runs (0 or more) has its value added first.
KW_ACTION(A_SetAlarm) {
    int32_t steps = Arg_GetInt32(args, 0);
    const int32_t alarm = Arg_GetInt32(args, 1);
    if (g_ArgumentRelative) {
        const int32_t current = self->GetAlarm(alarm);
        // A stopped alarm reads -1; skipping it makes a relative 10 give 10, not 9.
        if (current >= 0) steps += current;
    }
    self->SetAlarm(alarm, steps);
}

KW_ACTION(A_Sleep) {
    // Drawing the room and ending the frame puts the current state on screen before the pause;
    // StartFrame then opens a new frame for what the event still draws.
    if (Arg_GetReal(args, 1) >= 0.5) {
        Hooks_Graphics().DrawRoom(Run_CurrentRoom());
        Hooks_Graphics().EndFrame(true);
        Hooks_Graphics().StartFrame();
    }
    // The argument is in milliseconds: 1.5 becomes 1500 microseconds, and 5000 is held to the
    // three second limit. Taking the minimum before the cast keeps huge values inside int64, and
    // zero or negative values skip the sleep.
    const double microseconds = std::nearbyint(Arg_GetReal(args, 0) * 1000.0);
    if (microseconds > 0) Timing_Sleep(static_cast<int64_t>(std::min(microseconds, KW_LOCAL::kLongestSleepMicroseconds)));
}

// Setting a time line also starts it; speed and looping keep their earlier values.
KW_ACTION(A_SetTimeline) {
    self->m_TimelineIndex = Arg_GetInt32(args, 0);
    self->m_TimelinePosition = Arg_GetFloat(args, 1);
    self->m_TimelineRunning = 1;
}
KW_ACTION(A_SetTimelinePosition) { self->m_TimelinePosition = Action_Amount(self->m_TimelinePosition, Arg_GetFloat(args, 0)); }
KW_ACTION(A_SetTimelineSpeed) { self->m_TimelineSpeed = Action_Amount(self->m_TimelineSpeed, Arg_GetFloat(args, 0)); }
KW_ACTION(A_TimelineSet) {
    self->m_TimelineIndex = Arg_GetInt32(args, 0);
    self->m_TimelinePosition = Arg_GetFloat(args, 1);
    // The start argument is inverted: 0 runs the time line and any other number leaves it paused.
    // Looping needs exactly 1.
    self->m_TimelineRunning = Arg_GetInt32(args, 2) == 0;
    self->m_TimelineLoop = Arg_GetInt32(args, 3) == 1;
}
KW_ACTION(A_TimelineStart) { self->m_TimelineRunning = 1; }
// Pausing keeps the position, so A_TimelineStart goes on from there, while A_TimelineStop rewinds
// to 0.
KW_ACTION(A_TimelinePause) { self->m_TimelineRunning = 0; }
KW_ACTION(A_TimelineStop) {
    self->m_TimelinePosition = 0;
    self->m_TimelineRunning = 0;
}
