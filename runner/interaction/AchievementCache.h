// Achievement and score posts that the online service has not taken yet, kept in memory and in
// the save area's "playerachievementcache.dat" from start-up to shutdown, and offered to the
// service one at a time once per step. No service exists on this platform, so the list only
// carries the file's records through the run; a service can be named for the offer.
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
// An online service that takes posts: whether it is available now, and its two post
// operations (kind 1 with an integer value; kinds 2 and 3 with a float). It answers each post
// later with AchievementCache_ServiceAnswered.
struct AchievementService {
    bool (*available)() = nullptr;
    void (*postInteger)(int32_t kind, const char* name, int32_t value) = nullptr;
    void (*postFloat)(int32_t kind, const char* name, float value) = nullptr;
};
// Names the service the posts are offered to; null for none (this platform's case).
void AchievementCache_SetService(const AchievementService* service);
// The service's answer to the post being offered: taken (the entry goes), or failed (the entry
// moves to the end of the list and offers pause for 600 steps).
void AchievementCache_ServiceAnswered(bool taken);
// The per-step offer to the service; returns at once while no service is available or the
// list is empty. Offers the oldest entry and waits for the answer; an entry of an unknown kind
// is dropped and offers pause for 600 steps.
void AchievementCache_Step();
// At shutdown: the file is written once more.
void AchievementCache_Shutdown();
// Empties the list without writing (and forgets any offer under way).
void AchievementCache_Clear();
int32_t AchievementCache_Count();
// The file's name in the save area.
extern const char kAchievementCacheFile[];
