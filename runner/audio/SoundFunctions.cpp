// The sound_ built-ins of the legacy sound system: play, loop, stop, query, volume, fades, and
// the pan, tempo, effect and 3-D settings this platform accepts without effect. With the
// new-audio option or with audio off they return at once, leaving the result undefined.
#include "audio/AudioSwitches.h"
#include "audio/SoundFamily.h"
#include "audio/SoundList.h"
#include "audio/SoundPlatform.h"
#include "audio/SoundResource.h"
#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/RuntimeError.h"
#include "interaction/FamilyTable.h"

namespace {
namespace KW_LOCAL {

// Handlers share this signature so that kSoundFunctions can hold them. They take their arguments
// by position without looking at argc, and leave result alone unless they have an answer to give.
#define KW_SOUND_HANDLER(name) void name(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args)

// Callers ask this before Lookup, so a missing sound goes unreported while the legacy system is
// out of use. sound_play, sound_loop and sound_stop still convert argument 0 first.
bool Guarded() { return Audio_IsNewAudio() || Audio_IsOff(); }

// The sound of argument 0 with its slot (prepared on first use); null after reporting a
// missing sound.
SoundResource* Lookup(int32_t index, int32_t* slot) {
    // slot is written only on success, so a caller has to test the returned pointer before it uses
    // the slot number.
    SoundResource* sound = Sound_Get(index);
    if (sound == nullptr) {
        ReportRuntimeError("Sound does not exist.", false);
        return nullptr;
    }
    *slot = sound->GetHardwareId();
    return sound;
}
SoundResource* Lookup(DynValue* args, int32_t* slot) { return Lookup(Arg_GetInt32(args, 0), slot); }

void Play(DynValue* args, bool loop) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (Guarded()) return;
    int32_t slot;
    SoundResource* sound = Lookup(index, &slot);
    if (sound == nullptr) return;
    Sound_Play(sound->FileNameOrNull(), slot, loop);
    // One millisecond comes out as a one-frame fade: at room speed 30 it is 1 / 33 = 0 frames,
    // raised to one. A sample therefore starts at the volume it already had, and the next tick
    // brings it to the stored one.
    SoundPlatform_SetVolume(slot, sound->volume, 1);
}

KW_SOUND_HANDLER(F_SoundPlay) { Play(args, false); }
KW_SOUND_HANDLER(F_SoundLoop) { Play(args, true); }

KW_SOUND_HANDLER(F_SoundStop) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (Guarded()) return;
    int32_t slot;
    SoundResource* sound = Lookup(index, &slot);
    if (sound != nullptr) Sound_Stop(sound->FileNameOrNull(), slot);
}

KW_SOUND_HANDLER(F_SoundStopAll) {
    if (!Guarded()) SoundPlatform_StopAll();
}

KW_SOUND_HANDLER(F_SoundIsPlaying) {
    if (Guarded()) return;
    // The answer is set to 0 before the lookup, so a missing sound reads as not playing and raises
    // no error, unlike in Lookup.
    DynValue_SetReal(result, 0.0);
    SoundResource* sound = Sound_Get(Arg_GetInt32(args, 0));
    // The slot field is read directly instead of through GetHardwareId, so asking does not prepare
    // the sound.
    if (sound != nullptr) DynValue_SetReal(result, Sound_IsPlaying(sound->FileNameOrNull(), sound->hardwareId) ? 1.0 : 0.0);
}

KW_SOUND_HANDLER(F_SoundVolume) {
    if (Guarded()) return;
    int32_t slot;
    SoundResource* sound = Lookup(args, &slot);
    if (sound == nullptr) return;
    // Kept in the sound itself as well, because Play applies this value again at each start.
    sound->volume = Arg_GetReal(args, 1);
    SoundPlatform_SetVolume(slot, sound->volume, 1);
}

KW_SOUND_HANDLER(F_SoundFade) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    // The target is not stored in the sound, so the next sound_play goes back to sound->volume.
    // Fading from 1 to 0 over 1000 ms at room speed 30 takes 1000 / 33 = 30 frames of -1/30 each.
    SoundPlatform_SetVolume(slot, Arg_GetReal(args, 1), Arg_GetInt32(args, 2));
}

KW_SOUND_HANDLER(F_SoundPan) {
    if (Guarded()) return;
    int32_t slot;
    // The setter does nothing here, yet the lookup still reports a missing sound.
    if (Lookup(args, &slot) != nullptr) SoundPlatform_SetPan(slot, Arg_GetReal(args, 1));
}

KW_SOUND_HANDLER(F_SoundBackgroundTempo) {
    if (!Guarded()) SoundPlatform_SetTempo(Arg_GetReal(args, 0));
}

KW_SOUND_HANDLER(F_SoundGlobalVolume) {
    // The master volume is only stored; a playing source takes it up at its next start or fade
    // step.
    if (!Guarded()) SoundPlatform_SetMasterVolume(Arg_GetFloat(args, 0));
}

KW_SOUND_HANDLER(F_SoundSetSearchDirectory) {
    if (!Guarded()) SoundPlatform_SetSearchDirectory(Arg_GetString(args, 0));
}

KW_SOUND_HANDLER(F_SoundEffectSet) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) != nullptr) SoundPlatform_SetEffects(slot, Arg_GetInt32(args, 1));
}

// The effect and 3-D built-ins read their arguments from the last down to argument 1.
// Chorus and flanger take the same seven settings.
template <void (*Set)(int32_t, double, double, double, double, int32_t, double, int32_t)>
KW_SOUND_HANDLER(F_SoundEffectModulation) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    // Separate statements fix the reading order, since C++ leaves open the order in which one
    // call's arguments are evaluated. Folding them into the call could change which bad argument
    // is met first.
    const int32_t phase = Arg_GetInt32(args, 7);
    const double delay = Arg_GetReal(args, 6);
    const int32_t wave = Arg_GetInt32(args, 5);
    const double frequency = Arg_GetReal(args, 4), feedback = Arg_GetReal(args, 3);
    const double depth = Arg_GetReal(args, 2), wetDry = Arg_GetReal(args, 1);
    Set(slot, wetDry, depth, feedback, frequency, wave, delay, phase);
}

KW_SOUND_HANDLER(F_SoundEffectCompressor) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    // Declarators in one statement are evaluated left to right, so this still reads from argument
    // 6 down to 4.
    const double delay = Arg_GetReal(args, 6), ratio = Arg_GetReal(args, 5), threshold = Arg_GetReal(args, 4);
    const double release = Arg_GetReal(args, 3), attack = Arg_GetReal(args, 2), gain = Arg_GetReal(args, 1);
    SoundPlatform_EffectCompressor(slot, gain, attack, release, threshold, ratio, delay);
}

KW_SOUND_HANDLER(F_SoundEffectEcho) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const int32_t panDelay = Arg_GetInt32(args, 5);
    const double rightDelay = Arg_GetReal(args, 4), leftDelay = Arg_GetReal(args, 3);
    const double feedback = Arg_GetReal(args, 2), wetDry = Arg_GetReal(args, 1);
    SoundPlatform_EffectEcho(slot, wetDry, feedback, leftDelay, rightDelay, panDelay);
}

KW_SOUND_HANDLER(F_SoundEffectGargle) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const int32_t wave = Arg_GetInt32(args, 2), rate = Arg_GetInt32(args, 1);
    SoundPlatform_EffectGargle(slot, rate, wave);
}

KW_SOUND_HANDLER(F_SoundEffectEqualizer) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const double gain = Arg_GetReal(args, 3), bandwidth = Arg_GetReal(args, 2), centre = Arg_GetReal(args, 1);
    SoundPlatform_EffectEqualizer(slot, centre, bandwidth, gain);
}

KW_SOUND_HANDLER(F_SoundEffectReverb) {
    if (Guarded()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const double ratio = Arg_GetReal(args, 4), time = Arg_GetReal(args, 3);
    const double mix = Arg_GetReal(args, 2), gain = Arg_GetReal(args, 1);
    SoundPlatform_EffectReverb(slot, gain, mix, time, ratio);
}

// Three reals after the sound, read last first.
template <void (*Set)(int32_t, double, double, double)>
void Sound3DVector(DynValue* args) {
    // No mode test is made here: each caller applies its own before the call, and the two callers
    // differ in theirs.
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const double z = Arg_GetReal(args, 3), y = Arg_GetReal(args, 2), x = Arg_GetReal(args, 1);
    Set(slot, x, y, z);
}

KW_SOUND_HANDLER(F_Sound3DSetSoundPosition) {
    if (!Guarded()) Sound3DVector<SoundPlatform_Set3DPosition>(args);
}

// Velocity, distance and cone skip only while audio is off.
KW_SOUND_HANDLER(F_Sound3DSetSoundVelocity) {
    // With the new-audio option on this still runs, so it can report a missing sound where
    // sound_3d_set_sound_position stays silent.
    if (!Audio_IsOff()) Sound3DVector<SoundPlatform_Set3DVelocity>(args);
}

KW_SOUND_HANDLER(F_Sound3DSetSoundDistance) {
    if (Audio_IsOff()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const double maximum = Arg_GetReal(args, 2), minimum = Arg_GetReal(args, 1);
    SoundPlatform_Set3DDistance(slot, minimum, maximum);
}

KW_SOUND_HANDLER(F_Sound3DSetSoundCone) {
    if (Audio_IsOff()) return;
    int32_t slot;
    if (Lookup(args, &slot) == nullptr) return;
    const double outsideVolume = Arg_GetReal(args, 6);
    const int32_t outside = Arg_GetInt32(args, 5), inside = Arg_GetInt32(args, 4);
    const double z = Arg_GetReal(args, 3), y = Arg_GetReal(args, 2), x = Arg_GetReal(args, 1);
    SoundPlatform_Set3DCone(slot, x, y, z, inside, outside, outsideVolume);
}

// The third value matches the number of arguments the handler reads: 8 for the chorus is the sound
// plus its seven settings. Keep the two in step when changing a handler, because the handlers do
// not check argc themselves.
const FamilyEntry kSoundFunctions[] = {
    {"sound_play", F_SoundPlay, 1, 0},
    {"sound_loop", F_SoundLoop, 1, 0},
    {"sound_stop", F_SoundStop, 1, 0},
    {"sound_stop_all", F_SoundStopAll, 0, 0},
    {"sound_isplaying", F_SoundIsPlaying, 1, 0},
    {"sound_volume", F_SoundVolume, 2, 0},
    {"sound_fade", F_SoundFade, 3, 0},
    {"sound_pan", F_SoundPan, 2, 0},
    {"sound_background_tempo", F_SoundBackgroundTempo, 1, 0},
    {"sound_global_volume", F_SoundGlobalVolume, 1, 0},
    {"sound_set_search_directory", F_SoundSetSearchDirectory, 1, 0},
    {"sound_effect_set", F_SoundEffectSet, 2, 1},
    {"sound_effect_chorus", F_SoundEffectModulation<SoundPlatform_EffectChorus>, 8, 1},
    {"sound_effect_compressor", F_SoundEffectCompressor, 7, 1},
    {"sound_effect_echo", F_SoundEffectEcho, 6, 1},
    {"sound_effect_flanger", F_SoundEffectModulation<SoundPlatform_EffectFlanger>, 8, 1},
    {"sound_effect_gargle", F_SoundEffectGargle, 3, 1},
    {"sound_effect_equalizer", F_SoundEffectEqualizer, 4, 1},
    {"sound_effect_reverb", F_SoundEffectReverb, 5, 1},
    {"sound_3d_set_sound_position", F_Sound3DSetSoundPosition, 4, 1},
    {"sound_3d_set_sound_velocity", F_Sound3DSetSoundVelocity, 4, 1},
    {"sound_3d_set_sound_distance", F_Sound3DSetSoundDistance, 3, 1},
    {"sound_3d_set_sound_cone", F_Sound3DSetSoundCone, 7, 1},
};

}  // namespace KW_LOCAL
}  // namespace

// The handlers have internal linkage, so this registration is what makes them reachable from
// outside.
void InitLegacySoundFunctions() { Family_Register(KW_LOCAL::kSoundFunctions); }

#undef KW_SOUND_HANDLER
