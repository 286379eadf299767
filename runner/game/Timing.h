// The microsecond clock and the sleep used to pace frames.
#pragma once
#include <cstdint>

// Takes the clock's start value (also the seed source of randomize).
void Timing_Init();
// Microseconds since Timing_Init.
uint64_t Timing_Time();
// The clock's start value in microseconds of the monotonic clock.
uint64_t Timing_StartValue();

// Waits, pumping window messages: the timer sleeps all but the sleep margin, the rest is spent
// polling the clock. At most 3,000,000 microseconds; nothing for 0 or less.
void Timing_Sleep(int64_t microseconds);

constexpr int64_t TIMING_SLEEP_LIMIT = 3000000;

// How a sleep is carried out: the microseconds waited in all and the milliseconds the timer
// sleeps first (0: the whole wait is spent polling).
struct SleepPlan {
    int64_t microseconds;
    int64_t timerMilliseconds;
};
SleepPlan Timing_PlanSleep(int64_t microseconds, int32_t sleepMarginMs);
