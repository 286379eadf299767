// Achievement and score posts that the online service has not taken yet, kept in memory and in
// the save area's "playerachievementcache.dat" from start-up to shutdown. No service exists
// here, so the list only carries the file's records through the run.
#pragma once
#include <cstdint>
#include <string>

// Empties the list and fills it from the file (the first 2049 whole records), then writes the
// file once when anything was loaded.
void AchievementCache_Load();
// Appends a post (kind 1: integer value; 2 and 3: float bits) unless the list already holds
// more than 2048, and writes the file.
void AchievementCache_Add(int32_t kind, const char* name, uint32_t value);
// Writes the list as the whole file; an empty list leaves the file as it is.
void AchievementCache_Save();
// The per-step offer to the service; returns at once while no service is available.
void AchievementCache_Step();
// At shutdown: the file is written once more.
void AchievementCache_Shutdown();
// Empties the list without writing.
void AchievementCache_Clear();
int32_t AchievementCache_Count();
// The file's name in the save area.
extern const char kAchievementCacheFile[];
