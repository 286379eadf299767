// The audio_ built-ins of sync groups, the audio debug views and recording.
#include "audio/AudioDebugOverlay.h"
#include "audio/AudioFunctionsCommon.h"
#include "audio/AudioPlay.h"
#include "audio/AudioRecording.h"
#include "audio/AudioSyncGroups.h"
#include "audio/SoundFamily.h"
#include "interaction/FamilyTable.h"

namespace {
namespace KW_LOCAL {
using namespace audio_functions;

// A built-in that acts on a group and answers 0.
template <void (*Operation)(int32_t)>
void GroupCommand(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    // Returns before writing the result, so with audio off the script gets whatever the caller had
    // put there; the handlers below do the same unless noted.
    if (Audio_IsOff()) return;
    Operation(Arg_GetInt32(args, 0));
    Real(result, 0);
}

// Only a positive argument makes the group loop; 0 and negative numbers both give one that plays
// once.
KW_AUDIO_HANDLER(F_AudioCreateSyncGroup) {
    if (!Audio_IsOff()) Real(result, Audio_CreateSyncGroup(Arg_GetInt32(args, 0) > 0));
}
// The group comes first and the sound second.
KW_AUDIO_HANDLER(F_AudioPlayInSyncGroup) {
    if (Audio_IsOff()) return;
    const int32_t group = Arg_GetInt32(args, 0);
    Real(result, Audio_PlayInSyncGroup(group, Arg_GetInt32(args, 1)));
}
// The position is in seconds, with -1 for a group that does not exist.
KW_AUDIO_HANDLER(F_AudioSyncGroupGetTrackPos) {
    if (!Audio_IsOff()) Real(result, Audio_SyncGroupGetTrackPos(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioSyncGroupIsPlaying) {
    if (!Audio_IsOff()) Flag(result, Audio_SyncGroupIsPlaying(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioDebug) {
    if (Audio_IsOff()) return;
    Audio_SetDebug(Arg_GetInt32(args, 0) > 0);
    Real(result, 0);
}

KW_AUDIO_HANDLER(F_AudioGetRecorderCount) {
    if (!Audio_IsOff()) Real(result, Audio_GetRecorderCount());
}
KW_AUDIO_HANDLER(F_AudioGetRecorderInfo) {
    if (!Audio_IsOff()) Real(result, Audio_GetRecorderInfo(Arg_GetInt32(args, 0)));
}
// The argument is a device index, but the answer is the slot that audio_stop_recording expects;
// the two numbers cannot be swapped.
KW_AUDIO_HANDLER(F_AudioStartRecording) {
    if (!Audio_IsOff()) Real(result, Audio_StartRecording(Arg_GetInt32(args, 0)));
}
// The one audio_ built-in that answers with audio off too (there is then no recorder).
KW_AUDIO_HANDLER(F_AudioStopRecording) { Real(result, Audio_StopRecording(Arg_GetInt32(args, 0))); }

// Each GroupCommand row makes its own handler from the operation named in it, so that operation
// must take one int32_t and return nothing. One that answers a value needs a handler of its own,
// as audio_sync_group_is_playing has.
const FamilyEntry kSyncFunctions[] = {
    {"audio_create_sync_group", F_AudioCreateSyncGroup, 1, 0},
    {"audio_destroy_sync_group", GroupCommand<Audio_DestroySyncGroup>, 1, 0},
    {"audio_play_in_sync_group", F_AudioPlayInSyncGroup, 4, 0},
    {"audio_start_sync_group", GroupCommand<Audio_StartSyncGroup>, 1, 0},
    {"audio_stop_sync_group", GroupCommand<Audio_StopSyncGroup>, 1, 0},
    {"audio_pause_sync_group", GroupCommand<Audio_PauseSyncGroup>, 1, 0},
    {"audio_resume_sync_group", GroupCommand<Audio_ResumeSyncGroup>, 1, 0},
    {"audio_sync_group_get_track_pos", F_AudioSyncGroupGetTrackPos, 1, 0},
    {"audio_sync_group_is_playing", F_AudioSyncGroupIsPlaying, 1, 0},
    {"audio_sync_group_debug", GroupCommand<Audio_SetSyncGroupDebug>, 1, 0},
    {"audio_debug", F_AudioDebug, 1, 0},
    {"audio_get_recorder_count", F_AudioGetRecorderCount, 0, 0},
    {"audio_get_recorder_info", F_AudioGetRecorderInfo, 1, 0},
    {"audio_start_recording", F_AudioStartRecording, 1, 0},
    {"audio_stop_recording", F_AudioStopRecording, 1, 0},
};

}  // namespace KW_LOCAL
}  // namespace

// The array is passed without a count, so a new built-in needs a row in the table and no change
// here.
void InitAudioSyncFunctions() { Family_Register(KW_LOCAL::kSyncFunctions); }
