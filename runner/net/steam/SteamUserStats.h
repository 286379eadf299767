// The player's statistics and achievements: requested once at start-up, read and changed by
// scripts once they arrived, and stored back from the per-step processing. Every operation
// answers 1 for done and 0 for not done; all answer 0 without calling Steam until the
// statistics arrived, or when the library supplied no statistics interface.
#pragma once
#include <cstdint>

void Steam_UserStats_Init();
// At the end of each step's processing: one store for all the changes since the last one,
// tried again every step until Steam accepts it.
void Steam_UserStats_Store();
void Steam_UserStats_Shutdown();

double Steam_SetAchievement(const char* name);
double Steam_GetAchievement(const char* name);
double Steam_ClearAchievement(const char* name);
double Steam_SetStatInt(const char* name, int32_t value);
double Steam_SetStatFloat(const char* name, double value);
double Steam_SetStatAvgRate(const char* name, double count, double length);
double Steam_GetStatInt(const char* name);
double Steam_GetStatFloat(const char* name);
double Steam_GetStatAvgRate(const char* name);
double Steam_ResetAllStats();
double Steam_ResetAllStatsAchievements();
double Steam_StatsReady();
