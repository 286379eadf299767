// The audio_ built-ins that play sounds and read or change sounds and voices, and the names
// left of an earlier music interface, which only log that they are deprecated.
#include "audio/AudioEngine.h"
#include "audio/AudioFunctionsCommon.h"
#include "audio/AudioPlay.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/SoundFamily.h"
#include "core/Console.h"
#include "interaction/FamilyTable.h"

namespace {
namespace KW_LOCAL {
using namespace audio_functions;

KW_AUDIO_HANDLER(F_AudioSystem) {
    if (!Audio_IsOff()) Flag(result, Audio_IsNewAudio());
}

// The three plays order their arguments differently: here priority comes before loop, while the
// emitter and position plays have loop before priority.
KW_AUDIO_HANDLER(F_AudioPlaySound) {
    if (Audio_IsOff()) return;
    const int32_t sound = Arg_GetInt32(args, 0);
    // Read as a double and narrowed to float only in the call.
    const double priority = Arg_GetReal(args, 1);
    const int32_t loop = Arg_GetInt32(args, 2);
    // `loop` is a whole number, so `>= 1` here and `> 0` in the other plays mean the same: 0 and
    // negative values play once. The answer is a play handle, or -1 or 0 for a refused play.
    Real(result, Audio_PlaySoundBasic(sound, static_cast<float>(priority), loop >= 1));
}

// The emitter is argument 0 and the sound argument 1; both are plain integers, so a swap would go
// unnoticed by the compiler.
KW_AUDIO_HANDLER(F_AudioPlaySoundOn) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    const int32_t sound = Arg_GetInt32(args, 1);
    const int32_t loop = Arg_GetInt32(args, 2);
    // Every argument has its own local, so they are converted strictly in the order 0 to 3.
    const float priority = Float(args, 3);
    Real(result, Audio_PlaySound(emitter, sound, loop > 0, priority));
}

// Nine arguments: the sound, three coordinates, three falloff values, loop and priority. The
// falloff values come as reference, maximum, factor, the order of Audio_PlaySoundAt's parameters.
KW_AUDIO_HANDLER(F_AudioPlaySoundAt) {
    if (Audio_IsOff()) return;
    const int32_t sound = Arg_GetInt32(args, 0);
    // Declarators in one declaration are evaluated from left to right, so x, y and z are converted
    // in order, which the arguments of a call would not guarantee.
    const float x = Float(args, 1), y = Float(args, 2), z = Float(args, 3);
    const float reference = Float(args, 4), maximum = Float(args, 5), factor = Float(args, 6);
    const int32_t loop = Arg_GetInt32(args, 7);
    const float priority = Float(args, 8);
    Real(result, Audio_PlaySoundAt(sound, x, y, z, reference, maximum, factor, loop > 0, priority));
}

KW_AUDIO_HANDLER(F_AudioStopSound) {
    if (!Audio_IsOff()) Audio_StopSound(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioPauseSound) {
    if (!Audio_IsOff()) Audio_Pause(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioResumeSound) {
    if (!Audio_IsOff()) Audio_Resume(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioPauseAll) {
    if (!Audio_IsOff()) Audio_PauseAll();
}
KW_AUDIO_HANDLER(F_AudioResumeAll) {
    if (!Audio_IsOff()) Audio_ResumeAll();
}
KW_AUDIO_HANDLER(F_AudioStopAll) {
    if (!Audio_IsOff()) Audio_StopAll(false);
}
KW_AUDIO_HANDLER(F_AudioIsPlaying) {
    if (!Audio_IsOff()) Flag(result, Audio_IsPlaying(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioIsPaused) {
    if (!Audio_IsOff()) Flag(result, Audio_IsPaused(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioExists) {
    if (!Audio_IsOff()) Flag(result, Audio_Exists(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioGetType) {
    if (!Audio_IsOff()) Real(result, Audio_GetType(Arg_GetInt32(args, 0)));
}
// The one handler here that answers a string, so it sets `result` with DynValue_SetString and not
// with Real or Flag.
KW_AUDIO_HANDLER(F_AudioGetName) {
    if (!Audio_IsOff()) DynValue_SetString(result, Audio_GetName(Arg_GetInt32(args, 0)));
}

// Id and gain are read into locals and the last argument inside the call, which still keeps the
// conversions in the order 0, 1, 2.
KW_AUDIO_HANDLER(F_AudioSoundGain) {
    if (Audio_IsOff()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    const float gain = Arg_GetFloat(args, 1);
    Audio_SetGain(id, gain, Arg_GetInt32(args, 2));
}
KW_AUDIO_HANDLER(F_AudioSoundPitch) {
    if (Audio_IsOff()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    Audio_SetPitch(id, Arg_GetFloat(args, 1));
}
KW_AUDIO_HANDLER(F_AudioSoundGetGain) {
    if (!Audio_IsOff()) Real(result, Audio_GetGain(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioSoundGetPitch) {
    if (!Audio_IsOff()) Real(result, Audio_GetPitch(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioSoundLength) {
    if (!Audio_IsOff()) Real(result, Audio_GetLength(Arg_GetInt32(args, 0)));
}
// The id is converted before the position; the matching getter takes the id alone.
KW_AUDIO_HANDLER(F_AudioSoundSetTrackPosition) {
    if (Audio_IsOff()) return;
    const int32_t id = Arg_GetInt32(args, 0);
    Audio_SetTrackPos(id, Arg_GetFloat(args, 1));
}
KW_AUDIO_HANDLER(F_AudioSoundGetTrackPosition) {
    if (!Audio_IsOff()) Real(result, Audio_GetTrackPos(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioChannelNum) {
    if (!Audio_IsOff()) Audio_SetChannelCount(Arg_GetInt32(args, 0));
}

// The earlier music interface.
template <const char* Message>
void Deprecated(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    // The message goes through "%s", so a percent sign in it would be printed and not read as a
    // format.
    if (!Audio_IsOff()) g_pMainConsole->Output("%s", Message);
}
// The messages are named arrays because a string literal cannot be a template argument; an array
// with static storage can.
constexpr char kPlayMusic[] = "audio_play_music :: deprecated function\n";
constexpr char kStopMusic[] = "audio_stop_music :: deprecated function\n";
constexpr char kPauseMusic[] = "audio_pause_music :: deprecated function\n";
constexpr char kResumeMusic[] = "audio_resume_music :: deprecated function\n";
constexpr char kMusicGain[] = "audio_music_gain :: deprecated function\n";

// Not a Deprecated instantiation, because a script tests the answer: besides logging, it has to
// write 0, meaning that no music plays.
KW_AUDIO_HANDLER(F_AudioMusicIsPlaying) {
    if (Audio_IsOff()) return;
    g_pMainConsole->Output("audio_music_is_playing :: deprecated function\n");
    Real(result, 0.0);
}

// The third value has to cover the highest argument index a handler reads: audio_play_sound_at
// reads up to 8 and so has 9. The deprecated rows keep argument counts too, such as 2 for
// audio_play_music, though Deprecated reads none.
const FamilyEntry kPlaybackFunctions[] = {
    {"audio_system", F_AudioSystem, 0, 1},
    {"audio_play_sound", F_AudioPlaySound, 3, 1},
    {"audio_play_sound_on", F_AudioPlaySoundOn, 4, 1},
    {"audio_play_sound_at", F_AudioPlaySoundAt, 9, 1},
    {"audio_stop_sound", F_AudioStopSound, 1, 1},
    {"audio_pause_sound", F_AudioPauseSound, 1, 1},
    {"audio_resume_sound", F_AudioResumeSound, 1, 1},
    {"audio_pause_all", F_AudioPauseAll, 0, 1},
    {"audio_resume_all", F_AudioResumeAll, 0, 1},
    {"audio_stop_all", F_AudioStopAll, 0, 1},
    {"audio_is_playing", F_AudioIsPlaying, 1, 1},
    {"audio_is_paused", F_AudioIsPaused, 1, 1},
    {"audio_exists", F_AudioExists, 1, 1},
    {"audio_get_type", F_AudioGetType, 1, 1},
    {"audio_get_name", F_AudioGetName, 1, 1},
    {"audio_sound_gain", F_AudioSoundGain, 3, 1},
    {"audio_sound_pitch", F_AudioSoundPitch, 2, 1},
    {"audio_sound_get_gain", F_AudioSoundGetGain, 1, 1},
    {"audio_sound_get_pitch", F_AudioSoundGetPitch, 1, 1},
    {"audio_sound_length", F_AudioSoundLength, 1, 1},
    {"audio_sound_set_track_position", F_AudioSoundSetTrackPosition, 2, 1},
    {"audio_sound_get_track_position", F_AudioSoundGetTrackPosition, 1, 1},
    {"audio_channel_num", F_AudioChannelNum, 1, 1},
    {"audio_play_music", Deprecated<kPlayMusic>, 2, 0},
    {"audio_stop_music", Deprecated<kStopMusic>, 0, 1},
    {"audio_pause_music", Deprecated<kPauseMusic>, 0, 1},
    {"audio_resume_music", Deprecated<kResumeMusic>, 0, 1},
    {"audio_music_is_playing", F_AudioMusicIsPlaying, 0, 1},
    {"audio_music_gain", Deprecated<kMusicGain>, 2, 1},
};

}  // namespace KW_LOCAL
}  // namespace

// Until this has run, the names in the table are not registered. It passes the whole array, so a
// new built-in needs only its handler and a row.
void InitAudioPlaybackFunctions() { Family_Register(KW_LOCAL::kPlaybackFunctions); }
