// The audio_ built-ins of the audio engine, registered by name in their order with their
// argument counts: playback and sound properties, then the listener and emitters, then groups,
// buffer sounds, play queues, streams, sync groups and recording, which are not part of this
// build yet (each raises the run-time error naming itself).
#include "audio/SoundFamily.h"
#include "interaction/FamilyTable.h"
#include "interaction/NotBuilt.h"

namespace {

const FamilyEntry kAudioGroupFunctions[] = {
    // Groups, buffer sounds, play queues, streams, sync groups, overlays and recording.
    {"audio_group_load", F_NotBuilt, 1, 0},
    {"audio_group_unload", F_NotBuilt, 1, 0},
    {"audio_group_is_loaded", F_NotBuilt, 1, 0},
    {"audio_group_load_progress", F_NotBuilt, 1, 0},
    {"audio_group_name", F_NotBuilt, 1, 0},
    {"audio_group_stop_all", F_NotBuilt, 1, 0},
    {"audio_group_set_gain", F_NotBuilt, 3, 0},
    {"audio_create_buffer_sound", F_NotBuilt, 6, 0},
    {"audio_free_buffer_sound", F_NotBuilt, 1, 0},
    {"audio_create_play_queue", F_NotBuilt, 3, 0},
    {"audio_queue_sound", F_NotBuilt, 4, 0},
    {"audio_free_play_queue", F_NotBuilt, 1, 0},
    {"audio_create_stream", F_NotBuilt, 1, 0},
    {"audio_destroy_stream", F_NotBuilt, 1, 0},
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
    Family_Register(kAudioGroupFunctions);
}
