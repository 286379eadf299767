// Leaderboards by name. Steam knows a leaderboard by a handle that only an asynchronous find
// gives, so uploads and downloads made before their leaderboard was found wait in a queue and
// go when the find answers. Answers reach scripts as Steam asynchronous events.
#pragma once
#include <cstdint>

// The table of known leaderboards and the queue, made and freed with the statistics.
void Steam_Leaderboards_Init();
void Steam_Leaderboards_Shutdown();

// 1, or 0 when the user is not logged on.
double Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
// The post id, or -1 when the user is not logged on. A buffer index of -1 uploads no details;
// otherwise the bytes written into the buffer so far (at most 256) go as the score's details.
double Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex);
// kind 0 global, 1 around the user, 2 friends. The request id, or -1 when not logged on.
double Steam_DownloadScores(const char* name, int32_t kind, int32_t start, int32_t end);
