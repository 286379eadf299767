/*
 * Starts the game and drives it frame by frame until g_RunState.running turns false. Run_Start
 * launches the game and EnterMainLoop resets the clock marks; Run_Loop then alternates Run_Frame
 * with the handling of window messages. A frame waits out the time left by the room speed, runs
 * one step, then reads RoomChangeCode to stop, restart or change rooms. The timing state is shared
 * through g_FrameTiming, in microseconds.
 */
#include "game/MainLoop.h"

#include "core/Console.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "game/Step.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"

FrameTiming g_FrameTiming;

bool Run_Start() {
    bool started = true;
    if (!g_RunState.running) {
        g_RunState.running = true;
        started = StartGame();
    }
    if (!started) {
        g_RunState.running = false;
        return false;
    }
    g_RunState.running = true;
    g_RunState.debuggerHold = false;
    EnterMainLoop();
    Hooks_Network().DebuggerEnterMainLoop();
    return true;
}

void EnterMainLoop() {
    // One reading sets all the marks, so time spent starting the game does not count towards the
    // first frame.
    const uint64_t now = Timing_Time();
    g_FrameTiming.lastFrameStart = now;
    g_FrameTiming.secondStart = now;
    g_PreviousStepTime = now;
    g_FrameTiming.fps = 0;
    g_FrameTiming.frameCounter = 0;
    Hooks_Input().ProcessMessages();
    g_pMainConsole->Output("**********************************.\n");
    g_pMainConsole->Output("Entering main loop.\n");
    g_pMainConsole->Output("**********************************.\n");
}

// At speed 60 with 10,000 elapsed, 16,666.67 - 10,000 is cut to 6,666. The speed must be at least
// 1, which RoomSpeed ensures.
int64_t Run_FrameWait(int32_t speed, int64_t elapsed) {
    double wait = 1000000.0 / static_cast<double>(speed) - static_cast<double>(elapsed);
    if (wait < 0) wait = 0;
    float asFloat = static_cast<float>(static_cast<int64_t>(wait));
    if (asFloat > 1000000.0f) asFloat = 1000000.0f;
    return static_cast<int64_t>(asFloat);
}

namespace {
namespace KW_LOCAL {

// A speed below 1 is corrected in the room itself, not just in the answer.
int32_t RoomSpeed() {
    CGameRoom* room = Run_CurrentRoom();
    if (!room) return 60;
    if (room->m_Speed < 1) room->m_Speed = 1;
    return room->m_Speed;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Run_Frame() {
    FrameTiming& t = g_FrameTiming;
    Profiler_BeginFrame();
    t.frameStart = Timing_Time();
    // The mark can lie ahead of the clock, for example when waiting is turned off, since the wait
    // is added to it all the same. The unsigned difference below would then wrap to a huge value.
    if (t.frameStart < t.lastFrameStart) t.lastFrameStart = t.frameStart;
    const int32_t speed = KW_LOCAL::RoomSpeed();
    // The profiler's own time in the last frame is not the game's.
    t.elapsed = static_cast<int64_t>(t.frameStart - t.lastFrameStart) - Profiler_LastFrameOverhead();
    t.wait = Run_FrameWait(speed, t.elapsed);
    if (t.frameWaitingEnabled) {
        ProfileScope waiting(PROFILE_ROOM_SPEED_SYNC);
        // The last frame is shown before the wait, not after it.
        if (t.wait > 0) Hooks_Graphics().FinishPresent();
        Hooks_Graphics().WaitFrame(t.wait);
    }
    if (!g_RunState.running) {
        Hooks_Graphics().FinishPresent();
        Profiler_EndFrame();
        return 60;
    }
    // The mark is the planned end of the wait, not the real one, so oversleeping counts as elapsed
    // time in the next frame and shortens its wait.
    t.lastFrameStart = t.frameStart + static_cast<uint64_t>(t.wait);

    if (t.lastFrameStart < t.secondStart) t.secondStart = t.lastFrameStart;
    // Compares whole seconds: going from 1,990,000 to 2,005,000 enters a new second although only
    // 15,000 have passed. The current frame is the first one counted in it.
    if (t.lastFrameStart / 1000000u > t.secondStart / 1000000u) {
        t.fps = t.frameCounter;
        t.frameCounter = 0;
        t.secondStart = t.lastFrameStart;
    }
    ++t.frameCounter;

    Hooks_Audio().SoundTick();

    if (!g_RunState.debuggerHold) {
        // A countdown of 3 applies the window size in two frames and resets the device in the
        // third.
        if (t.resizeCountdown > 1) {
            Hooks_Graphics().ApplyPendingWindowSize();
            --t.resizeCountdown;
        } else if (t.resizeCountdown == 1) {
            Hooks_Graphics().ResetDevice();
            t.resizeCountdown = 0;
        }
        Hooks_Graphics().StartFrame();
        Profiler_BeginStep();
        DoAStep();
        Profiler_EndStep();
        Hooks_Input().DrawVirtualKeys();
        Hooks_Graphics().EndFrameShownLater(RoomChangeCode < 0 && g_RunState.drawingEnabled);
        if (Hooks_Runner().GameChangePending()) RoomChangeCode = -400;

        // -100 and -400 stop the loop, -200 restarts the game, -1 changes nothing, and any other
        // value is passed to Room_Goto.
        const int32_t code = RoomChangeCode;
        if (code == -100 || code == -400) {
            g_RunState.running = false;
            return 60;
        }
        if (code == -200) {
            Game_End();
            Hooks_Input().PostGamepadsDiscovered();
            if (!StartGame()) {
                g_RunState.running = false;
                return 60;
            }
        } else if (code != -1) {
            Room_Goto(code);
        }
    } else {
        // Held by the debugger: the last frame stays in the window.
        Hooks_Graphics().FinishPresent();
    }

    Profiler_EndFrame();
    Hooks_Network().DebuggerTick();
    // Read again because the step may have led to another room.
    return KW_LOCAL::RoomSpeed();
}

bool Run_IsRunning() { return g_RunState.running; }

void Run_Loop() {
    while (g_RunState.running) {
        Hooks_Input().CopyPointerSlots();
        Run_Frame();
        if (!Hooks_Input().ProcessMessages()) g_RunState.running = false;
    }
}
