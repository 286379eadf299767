// Sync groups: Ogg sounds played in lock step, mixed by one thread per group into the group's own
// source. The group list grows by 8 entries; a group index names an entry holding a group.
#pragma once
#include <cstdint>

#include "audio/AudioSound.h"

class COggThread;

// The new group's index; -1 while the engine is not running or when its thread cannot start.
int32_t Audio_CreateSyncGroup(bool loop);
// Ends the group's thread (writing out its log) and empties its entry.
void Audio_DestroySyncGroup(int32_t group);
// Adds the Ogg sound to the group (Audio_PlayInSyncGroup, AudioPlay.h, has checked it): the
// member index, or -1 (logged) for a full group or a sound whose channel count or rate differs
// from the first member's.
int32_t Audio_AddToSyncGroup(COggThread* group, AudioSound* sound);
void Audio_StartSyncGroup(int32_t group);
void Audio_StopSyncGroup(int32_t group);
void Audio_PauseSyncGroup(int32_t group);
void Audio_ResumeSyncGroup(int32_t group);
bool Audio_SyncGroupIsPlaying(int32_t group);
// (the group source's sample offset + the samples handed to it) / the first member's rate; -1
// for a bad group.
double Audio_SyncGroupGetTrackPos(int32_t group);
// The group, or null.
COggThread* Audio_GetSyncGroup(int32_t group);
int32_t Audio_SyncGroupListLength();

// The frame's step: every member's sound gain handed to its group's thread.
void Audio_UpdateSyncGroupGains();
// A member of some group still decodes the sound (its data and record must stay).
bool Audio_SyncGroupsUse(const AudioSound* sound);
// Ends every group (channel-count change and shutdown).
void Audio_FreeSyncGroups();
