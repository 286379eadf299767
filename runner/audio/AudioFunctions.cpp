// The audio_ built-ins of the audio engine, registered by name in their order with their
// argument counts: playback and sound properties, then the listener and emitters, then groups,
// buffer sounds, play queues and streams, then sync groups, the overlays and recording, which are
// not part of this build yet (each raises the run-time error naming itself).
#include "audio/SoundFamily.h"
#include "interaction/FamilyTable.h"
#include "interaction/NotBuilt.h"

namespace {

const FamilyEntry kAudioSyncFunctions[] = {
    // Sync groups, overlays and recording.
    {"audio_create_sync_group", F_NotBuilt, 1, 0},
    {"audio_destroy_sync_group", F_NotBuilt, 1, 0},
    {"audio_play_in_sync_group", F_NotBuilt, 4, 0},
    {"audio_start_sync_group", F_NotBuilt, 1, 0},
    {"audio_stop_sync_group", F_NotBuilt, 1, 0},
    {"audio_pause_sync_group", F_NotBuilt, 1, 0},
    {"audio_resume_sync_group", F_NotBuilt, 1, 0},
    {"audio_sync_group_get_track_pos", F_NotBuilt, 1, 0},
    {"audio_sync_group_is_playing", F_NotBuilt, 1, 0},
    {"audio_sync_group_debug", F_NotBuilt, 1, 0},
    {"audio_debug", F_NotBuilt, 1, 0},
    {"audio_get_recorder_count", F_NotBuilt, 0, 0},
    {"audio_get_recorder_info", F_NotBuilt, 1, 0},
    {"audio_start_recording", F_NotBuilt, 1, 0},
    {"audio_stop_recording", F_NotBuilt, 1, 0},
};

}  // namespace

void InitAudioFunctions() {
    InitAudioPlaybackFunctions();
    InitAudioListenerFunctions();
    InitAudioGroupFunctions();
    Family_Register(kAudioSyncFunctions);
}
