/*
 * Measures time in microseconds from a start value of the monotonic clock, and paces frames by
 * sleeping coarsely and then polling. A static object takes the start value during start-up;
 * calling Timing_Init again moves the zero point of later readings. Timing_Sleep has
 * Timing_PlanSleep, which reads no global state, split the wait.
 */
#include "game/Timing.h"

#include <cerrno>
#include <ctime>

#include "game/GameHeader.h"
#include "game/SubsystemHooks.h"

namespace {
namespace KW_LOCAL {

uint64_t g_ClockStart = 0;

// The monotonic clock does not jump when the system's date is set, so differences between readings
// stay meaningful.
uint64_t MonotonicMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Started before anything can ask for the time.
struct ClockStarter {
    ClockStarter() { Timing_Init(); }
} g_ClockStarter;

}  // namespace KW_LOCAL
}  // namespace

void Timing_Init() { KW_LOCAL::g_ClockStart = KW_LOCAL::MonotonicMicroseconds(); }

uint64_t Timing_Time() { return KW_LOCAL::MonotonicMicroseconds() - KW_LOCAL::g_ClockStart; }

uint64_t Timing_StartValue() { return KW_LOCAL::g_ClockStart; }

SleepPlan Timing_PlanSleep(int64_t microseconds, int32_t sleepMarginMs) {
    SleepPlan plan{0, 0};
    if (microseconds <= 0) return plan;
    if (microseconds >= TIMING_SLEEP_LIMIT) microseconds = TIMING_SLEEP_LIMIT;
    plan.microseconds = microseconds;
    // With 10,000 microseconds and a margin of 1 the timer gets (10000 - 1000) / 1000 = 9 ms; with
    // 1,500 it gets 0 and all is polled.
    const int64_t ms = (microseconds - static_cast<int64_t>(sleepMarginMs) * 1000) / 1000;
    plan.timerMilliseconds = ms > 0 ? ms : 0;
    return plan;
}

void Timing_Sleep(int64_t microseconds) {
    const SleepPlan plan = Timing_PlanSleep(microseconds, g_RunnerSettings.sleepMargin);
    if (plan.microseconds == 0) return;
    // What was drawn last is in the window while the game sleeps.
    Hooks_Graphics().FinishPresent();
    const uint64_t start = Timing_Time();
    const uint64_t end = start + static_cast<uint64_t>(plan.microseconds);
    if (plan.timerMilliseconds > 0) {
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(plan.timerMilliseconds / 1000);
        wait.tv_nsec = static_cast<long>((plan.timerMilliseconds % 1000) * 1000000);
        // nanosleep writes the unslept time back into wait, so after a signal only the remainder
        // is slept.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
    // Messages are pumped at least once, even if the timer overslept. A reading below start, as
    // after a new Timing_Init, ends the wait because end belongs to the old zero point.
    for (;;) {
        Hooks_Input().ProcessMessages();
        const uint64_t now = Timing_Time();
        if (now >= end || now < start) break;
    }
}
