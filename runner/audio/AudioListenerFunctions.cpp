// The audio_ built-ins of the listener, the listener masks and the emitters. Only listener 0
// exists; the built-ins without a listener argument pass 0.
#include "audio/AudioEmitter.h"
#include "audio/AudioFunctionsCommon.h"
#include "audio/AudioListener.h"
#include "audio/AudioVoice.h"
#include "audio/SoundFamily.h"
#include "interaction/FamilyTable.h"

namespace {
namespace KW_LOCAL {
using namespace audio_functions;

// When audio is off the handler returns before it reads any argument or writes `result`. The other
// handlers in this table keep the same rule, so the script gets whatever the caller had put in
// `result` beforehand.
KW_AUDIO_HANDLER(F_AudioListenerPosition) {
    if (!Audio_IsOff()) Audio_ListenerSetPosition(0, Float(args, 0), Float(args, 1), Float(args, 2));
}
KW_AUDIO_HANDLER(F_AudioListenerVelocity) {
    if (!Audio_IsOff()) Audio_ListenerSetVelocity(0, Float(args, 0), Float(args, 1), Float(args, 2));
}
// Arguments 0 to 2 are the look-at vector and 3 to 5 the up vector. Swapping the two triples would
// still compile, since all six are floats.
KW_AUDIO_HANDLER(F_AudioListenerOrientation) {
    if (Audio_IsOff()) return;
    Audio_ListenerSetOrientation(0, Float(args, 0), Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                                 Float(args, 5));
}
// Argument 0 names the listener here, so the coordinates move up by one against
// audio_listener_position: x is argument 1, not 0.
KW_AUDIO_HANDLER(F_AudioListenerSetPosition) {
    if (Audio_IsOff()) return;
    // C++ leaves open the order in which a call's arguments are evaluated. Reading the index into
    // a local first makes sure argument 0 is converted before the coordinates.
    const int32_t listener = Arg_GetInt32(args, 0);
    Audio_ListenerSetPosition(listener, Float(args, 1), Float(args, 2), Float(args, 3));
}
KW_AUDIO_HANDLER(F_AudioListenerSetVelocity) {
    if (Audio_IsOff()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    Audio_ListenerSetVelocity(listener, Float(args, 1), Float(args, 2), Float(args, 3));
}
// Seven arguments: the listener, then look-at in 1 to 3 and up in 4 to 6, one place further along
// than in audio_listener_orientation.
KW_AUDIO_HANDLER(F_AudioListenerSetOrientation) {
    if (Audio_IsOff()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    Audio_ListenerSetOrientation(listener, Float(args, 1), Float(args, 2), Float(args, 3), Float(args, 4),
                                 Float(args, 5), Float(args, 6));
}
// The answer is a map's number or -1, so a script has to test for -1 before it reads the map. Each
// successful call makes another map, and nothing here frees it.
KW_AUDIO_HANDLER(F_AudioListenerGetData) {
    if (!Audio_IsOff()) Real(result, Audio_ListenerGetData(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioMasterGain) {
    if (!Audio_IsOff()) Audio_SetMasterGain(0, Float(args, 0));
}
// Takes the listener first and the gain second, while audio_master_gain has the gain as argument
// 0.
KW_AUDIO_HANDLER(F_AudioSetMasterGain) {
    if (Audio_IsOff()) return;
    const int32_t listener = Arg_GetInt32(args, 0);
    Audio_SetMasterGain(listener, Float(args, 1));
}
KW_AUDIO_HANDLER(F_AudioGetMasterGain) {
    if (!Audio_IsOff()) Real(result, Audio_GetMasterGain(Arg_GetInt32(args, 0)));
}
// The script's number goes on unchecked as a plain integer, so any test of its range has to happen
// in Audio_SetFalloffModel.
KW_AUDIO_HANDLER(F_AudioFalloffSetModel) {
    if (!Audio_IsOff()) Audio_SetFalloffModel(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioGetListenerCount) {
    if (!Audio_IsOff()) Real(result, Audio_GetListenerCount());
}
// As with audio_listener_get_data, success gives a new map and any listener but 0 gives -1.
KW_AUDIO_HANDLER(F_AudioGetListenerInfo) {
    if (!Audio_IsOff()) Real(result, Audio_GetListenerInfo(Arg_GetInt32(args, 0)));
}
// The mask getters answer through Mask and not Real, so the way a mask reaches the script is
// settled in one helper.
KW_AUDIO_HANDLER(F_AudioGetListenerMask) {
    if (!Audio_IsOff()) Mask(result, Audio_GetListenerMask());
}
KW_AUDIO_HANDLER(F_AudioSetListenerMask) {
    if (!Audio_IsOff()) Audio_SetListenerMask(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioSoundGetListenerMask) {
    if (!Audio_IsOff()) Mask(result, Audio_GetVoiceListenerMask(Arg_GetInt32(args, 0)));
}
// Argument 0 is a voice handle here, such as the plays answer, not a listener index; the mask is
// argument 1.
KW_AUDIO_HANDLER(F_AudioSoundSetListenerMask) {
    if (Audio_IsOff()) return;
    const int32_t handle = Arg_GetInt32(args, 0);
    Audio_SetVoiceListenerMask(handle, Arg_GetInt32(args, 1));
}
KW_AUDIO_HANDLER(F_AudioEmitterGetListenerMask) {
    if (!Audio_IsOff()) Mask(result, Audio_EmitterGetListenerMask(Arg_GetInt32(args, 0)));
}
// Emitter first, mask second. The local keeps the two conversions in that order.
KW_AUDIO_HANDLER(F_AudioEmitterSetListenerMask) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetListenerMask(emitter, Arg_GetInt32(args, 1));
}

// The number answered is what the other emitter built-ins, and audio_play_sound_on, take as the
// emitter argument.
KW_AUDIO_HANDLER(F_AudioEmitterCreate) {
    if (!Audio_IsOff()) Real(result, Audio_EmitterCreate());
}
KW_AUDIO_HANDLER(F_AudioEmitterFree) {
    if (!Audio_IsOff()) Audio_EmitterFree(Arg_GetInt32(args, 0));
}
KW_AUDIO_HANDLER(F_AudioEmitterExists) {
    if (!Audio_IsOff()) Flag(result, Audio_EmitterExists(Arg_GetInt32(args, 0)));
}
// Audio_PlaySound copies the emitter's position to the source of each voice it begins, so a
// position set before a play is already in force when the sound starts.
KW_AUDIO_HANDLER(F_AudioEmitterPosition) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetPosition(emitter, Float(args, 1), Float(args, 2), Float(args, 3));
}
KW_AUDIO_HANDLER(F_AudioEmitterVelocity) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetVelocity(emitter, Float(args, 1), Float(args, 2), Float(args, 3));
}
// In Audio_PlaySound the emitter's gain and the sound's gain each pass through Audio_HeardGain and
// are then multiplied, so this scales the sound and does not replace its own gain.
KW_AUDIO_HANDLER(F_AudioEmitterGain) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetGain(emitter, Float(args, 1));
}
// Audio_PlaySound multiplies this with the sound's pitch: a sound at 2 on an emitter at 0.5 plays
// at 1.
KW_AUDIO_HANDLER(F_AudioEmitterPitch) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetPitch(emitter, Float(args, 1));
}
// A play on the emitter takes its reference distance, maximum distance and rolloff factor from the
// emitter, whereas audio_play_sound_at brings its own three.
KW_AUDIO_HANDLER(F_AudioEmitterFalloff) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    Audio_EmitterSetFalloff(emitter, Float(args, 1), Float(args, 2), Float(args, 3));
}
KW_AUDIO_HANDLER(F_AudioEmitterGetGain) {
    if (!Audio_IsOff()) Real(result, Audio_EmitterGetGain(Arg_GetInt32(args, 0)));
}
KW_AUDIO_HANDLER(F_AudioEmitterGetPitch) {
    if (!Audio_IsOff()) Real(result, Audio_EmitterGetPitch(Arg_GetInt32(args, 0)));
}

// One component of the emitter's position or velocity.
template <bool Velocity, float AudioVector::*Component>
void EmitterComponent(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    if (Audio_IsOff()) return;
    const int32_t emitter = Arg_GetInt32(args, 0);
    // Velocity is a template constant, so each instantiation always takes the same branch. The
    // vector is read whole and one component picked from it below.
    const AudioVector v = Velocity ? Audio_EmitterGetVelocity(emitter) : Audio_EmitterGetPosition(emitter);
    // Component is a pointer to a member of AudioVector. For audio_emitter_get_vy it is
    // &AudioVector::y with Velocity true, so a velocity of (1, 2, 3) answers 2.
    Real(result, v.*Component);
}

// Each row ties a script name to its handler and argument count. The handlers index `args` without
// looking at the count they are passed, so a row's count must cover the highest index read:
// audio_listener_set_orientation reads up to argument 6 and so has 7. Change a handler's arguments
// and its row together.
const FamilyEntry kListenerFunctions[] = {
    {"audio_listener_position", F_AudioListenerPosition, 3, 1},
    {"audio_listener_velocity", F_AudioListenerVelocity, 3, 1},
    {"audio_listener_orientation", F_AudioListenerOrientation, 6, 1},
    {"audio_listener_set_position", F_AudioListenerSetPosition, 4, 1},
    {"audio_listener_set_velocity", F_AudioListenerSetVelocity, 4, 1},
    {"audio_listener_set_orientation", F_AudioListenerSetOrientation, 7, 1},
    {"audio_listener_get_data", F_AudioListenerGetData, 1, 1},
    {"audio_master_gain", F_AudioMasterGain, 1, 1},
    {"audio_set_master_gain", F_AudioSetMasterGain, 2, 1},
    {"audio_get_master_gain", F_AudioGetMasterGain, 1, 1},
    {"audio_falloff_set_model", F_AudioFalloffSetModel, 1, 1},
    {"audio_get_listener_count", F_AudioGetListenerCount, 0, 1},
    {"audio_get_listener_info", F_AudioGetListenerInfo, 1, 1},
    {"audio_get_listener_mask", F_AudioGetListenerMask, 0, 1},
    {"audio_set_listener_mask", F_AudioSetListenerMask, 1, 1},
    {"audio_sound_get_listener_mask", F_AudioSoundGetListenerMask, 1, 1},
    {"audio_sound_set_listener_mask", F_AudioSoundSetListenerMask, 2, 1},
    {"audio_emitter_get_listener_mask", F_AudioEmitterGetListenerMask, 1, 1},
    {"audio_emitter_set_listener_mask", F_AudioEmitterSetListenerMask, 2, 1},
    {"audio_emitter_create", F_AudioEmitterCreate, 0, 1},
    {"audio_emitter_free", F_AudioEmitterFree, 1, 1},
    {"audio_emitter_exists", F_AudioEmitterExists, 1, 1},
    {"audio_emitter_position", F_AudioEmitterPosition, 4, 1},
    {"audio_emitter_velocity", F_AudioEmitterVelocity, 4, 1},
    {"audio_emitter_gain", F_AudioEmitterGain, 2, 1},
    {"audio_emitter_pitch", F_AudioEmitterPitch, 2, 1},
    {"audio_emitter_falloff", F_AudioEmitterFalloff, 4, 1},
    {"audio_emitter_get_gain", F_AudioEmitterGetGain, 1, 1},
    {"audio_emitter_get_pitch", F_AudioEmitterGetPitch, 1, 1},
    {"audio_emitter_get_x", EmitterComponent<false, &AudioVector::x>, 1, 1},
    {"audio_emitter_get_y", EmitterComponent<false, &AudioVector::y>, 1, 1},
    {"audio_emitter_get_z", EmitterComponent<false, &AudioVector::z>, 1, 1},
    {"audio_emitter_get_vx", EmitterComponent<true, &AudioVector::x>, 1, 1},
    {"audio_emitter_get_vy", EmitterComponent<true, &AudioVector::y>, 1, 1},
    {"audio_emitter_get_vz", EmitterComponent<true, &AudioVector::z>, 1, 1},
};

}  // namespace KW_LOCAL
}  // namespace

// The table has static storage, so its rows stay valid for the whole run, however long the
// registration refers to them.
void InitAudioListenerFunctions() { Family_Register(KW_LOCAL::kListenerFunctions); }
