// The audio CD through the media command-string device "cdaudio": presence, tracks, lengths and
// positions (tmsf or milliseconds), playing a range of tracks, pausing, seeking, the door.
// Command failures are not reported: a failed query reads as 0 or as no expected text.
#pragma once
#include <cstdint>

bool CDAudio_Present();
void CDAudio_Init();
int32_t CDAudio_GetTrackCount();
bool CDAudio_IsPlaying();
// Paused or stopped.
bool CDAudio_IsPaused();
int32_t CDAudio_GetTrack();
// Milliseconds of the whole disc.
int32_t CDAudio_GetLength();
int32_t CDAudio_GetTrackLength(int32_t track);
// Milliseconds from the start of the disc.
int32_t CDAudio_GetPosition();
// Milliseconds into the current track.
int32_t CDAudio_GetTrackPosition();
// Tracks first to last (first below 1 is 1; up to the disc's end when last is its last track).
void CDAudio_Play(int32_t first, int32_t last);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
void CDAudio_SetPosition(int32_t milliseconds);
// Milliseconds into the current track.
void CDAudio_SetTrackPosition(int32_t milliseconds);
void CDAudio_OpenDoor();
void CDAudio_CloseDoor();
