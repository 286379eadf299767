// Audio groups: the AGRP chunk names them and each asset's SOND entry gives its group. Group 0's
// sound data lies in the data file and is prepared at start-up; every other group's lies in its
// own file "audiogroup<n>.dat" in the bundle area, which a script loads: the file is read and
// checked on the main thread, a loader thread prepares the group's sounds, and the frame after it
// ends the group counts as loaded and scripts get event 72. Unloading mutes the group's voices
// and frees the file and the sounds' buffers once none of them is heard any more.
// Without groups (no AGRP chunk, or a count of 0) every asset is in group 0.
#pragma once
#include <cstdint>

struct DataChunk;
struct DataFileView;

enum AudioGroupState : int32_t {
    kAudioGroupUnloaded = 0,
    kAudioGroupLoading = 1,
    kAudioGroupLoaded = 2,
    kAudioGroupUnloading = 3,
};

// The AGRP chunk; false (load error given) when a list entry or a name lies outside the file.
bool AudioGroup_Load(const DataFileView& view, const DataChunk& chunk);
// Lists every group's assets (start-up).
void AudioGroups_Distribute();
int32_t AudioGroup_Count();
// The data file's AUDO list: binds the sound data of the assets of `group` (0, the default
// group); without groups every asset is in group 0. False (load error given) when the list, an
// entry it names or an asset's audio index lies outside the file.
bool Audio_WAVs(const DataFileView& view, const DataChunk& chunk, int32_t group);
// Prepares the assets of group 0 at start-up.
void Audio_PrepareSounds();
// Reads, checks and binds the group's file and starts its loader; false when the group cannot
// be loaded now (group 0, a bad index, no sounds, not unloaded, a missing or damaged file).
bool AudioGroup_LoadFile(int32_t group);
// Mutes the voices of a loaded group; its data goes once they have ended. False otherwise.
bool AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
int32_t AudioGroup_State(int32_t group);
// Percent: 100 for group 0 and loaded groups, the loader's count while loading, else 0.
int32_t AudioGroup_GetProgress(int32_t group);
// "<undefined>" for a bad index.
const char* AudioGroup_GetName(int32_t group);
void AudioGroup_SetGain(int32_t group, float gain, int32_t milliseconds);
// Silent stops for every voice of the group's sounds.
void AudioGroup_StopAll(int32_t group);
// No active voice plays a sound of the group.
bool AudioGroup_IsIdle(int32_t group);
// The frame's step: finished loads become loaded (with their event), unloads whose voices have
// ended free their data.
void AudioGroups_Update();
// Waits for running loaders and frees every group (shutdown, and a new chunk walk).
void AudioGroups_Free();
