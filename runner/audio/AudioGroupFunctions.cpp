// The audio_ built-ins of audio groups, buffer sounds, play queues and streams.
#include "audio/AudioBufferSounds.h"
#include "audio/AudioFunctionsCommon.h"
#include "audio/AudioGroups.h"
#include "audio/AudioStreams.h"
#include "audio/SoundFamily.h"
#include "interaction/FamilyTable.h"

namespace {
namespace KW_LOCAL {
using namespace audio_functions;

// True means only that the file was accepted and its sounds are being prepared; the group counts
// as loaded from a later frame, when AudioGroups_Update sees the loader ended.
KW_AUDIO_HANDLER(F_AudioGroupLoad) {
    if (!Audio_IsOff()) Flag(result, AudioGroup_LoadFile(Arg_GetInt32(args, 0)));
}
// True means the unload has begun: the group leaves the loaded state at once, but its data stays
// until its voices have ended.
KW_AUDIO_HANDLER(F_AudioGroupUnload) {
    if (!Audio_IsOff()) Flag(result, AudioGroup_Unload(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioGroupIsLoaded) {
    if (!Audio_IsOff()) Flag(result, AudioGroup_IsLoaded(Arg_GetInt32(args, 0)));
}
// Whole percent handed over as a real; it can read 100 shortly before audio_group_is_loaded turns
// true, since the state changes only in the frame's step.
KW_AUDIO_HANDLER(F_AudioGroupLoadProgress) {
    if (!Audio_IsOff()) Real(result, AudioGroup_GetProgress(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioGroupName) {
    if (!Audio_IsOff()) DynValue_SetString(result, AudioGroup_GetName(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioGroupStopAll) {
    if (!Audio_IsOff()) AudioGroup_StopAll(Arg_GetInt32(args, 0));
}
// Arguments are group, gain and fade time in milliseconds; the result is left as it was.
KW_AUDIO_HANDLER(F_AudioGroupSetGain) {
    if (Audio_IsOff()) return;
    const int32_t group = Arg_GetInt32(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    AudioGroup_SetGain(group, gain, Arg_GetInt32(args, 2));
}

// C++ does not fix the order in which a call's arguments are evaluated, so the script arguments
// are read into locals first, from 0 to 5. The shorter handlers read just their last argument
// inside the call, which keeps the same order.
KW_AUDIO_HANDLER(F_AudioCreateBufferSound) {
    if (Audio_IsOff()) return;
    const int32_t buffer = Arg_GetInt32(args, 0);
    const int32_t format = Arg_GetInt32(args, 1);
    const int32_t rate = Arg_GetInt32(args, 2);
    const int32_t offset = Arg_GetInt32(args, 3);
    const int32_t length = Arg_GetInt32(args, 4);
    const int32_t channels = Arg_GetInt32(args, 5);
    Real(result, Audio_CreateBufferSound(buffer, format, rate, offset, length, channels));
}
KW_AUDIO_HANDLER(F_AudioFreeBufferSound) {
    if (!Audio_IsOff()) Real(result, Audio_FreeBufferSound(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioCreatePlayQueue) {
    if (Audio_IsOff()) return;
    const int32_t format = Arg_GetInt32(args, 0);
    const int32_t rate = Arg_GetInt32(args, 1);
    Real(result, Audio_CreatePlayQueue(format, rate, Arg_GetInt32(args, 2)));
}
KW_AUDIO_HANDLER(F_AudioQueueSound) {
    if (Audio_IsOff()) return;
    const int32_t queue = Arg_GetInt32(args, 0);
    const int32_t buffer = Arg_GetInt32(args, 1);
    const int32_t offset = Arg_GetInt32(args, 2);
    Real(result, Audio_QueueBufferSound(queue, buffer, offset, Arg_GetInt32(args, 3)));
}
KW_AUDIO_HANDLER(F_AudioFreePlayQueue) {
    if (!Audio_IsOff()) Real(result, Audio_FreePlayQueue(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioCreateStream) {
    if (!Audio_IsOff()) Real(result, Audio_CreateStream(Arg_GetString(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioDestroyStream) {
    if (!Audio_IsOff()) Real(result, Audio_DestroyStream(Arg_GetInt32(args, 0)));
}

// The number after each handler is its argument count. Handlers ignore the count they are called
// with, so this entry must cover the highest index they read: audio_create_buffer_sound reads 0 to
// 5 and is listed with 6.
const FamilyEntry kGroupFunctions[] = {
    {"audio_group_load", F_AudioGroupLoad, 1, 0},
    {"audio_group_unload", F_AudioGroupUnload, 1, 0},
    {"audio_group_is_loaded", F_AudioGroupIsLoaded, 1, 0},
    {"audio_group_load_progress", F_AudioGroupLoadProgress, 1, 0},
    {"audio_group_name", F_AudioGroupName, 1, 0},
    {"audio_group_stop_all", F_AudioGroupStopAll, 1, 0},
    {"audio_group_set_gain", F_AudioGroupSetGain, 3, 0},
    {"audio_create_buffer_sound", F_AudioCreateBufferSound, 6, 0},
    {"audio_free_buffer_sound", F_AudioFreeBufferSound, 1, 0},
    {"audio_create_play_queue", F_AudioCreatePlayQueue, 3, 0},
    {"audio_queue_sound", F_AudioQueueSound, 4, 0},
    {"audio_free_play_queue", F_AudioFreePlayQueue, 1, 0},
    {"audio_create_stream", F_AudioCreateStream, 1, 0},
    {"audio_destroy_stream", F_AudioDestroyStream, 1, 0},
};

}  // namespace KW_LOCAL
}  // namespace

// Runs third of the four registrations in InitAudioFunctions, after the listener's and before the
// sync groups'; moving it would change the order of the built-ins.
void InitAudioGroupFunctions() { Family_Register(KW_LOCAL::kGroupFunctions); }
