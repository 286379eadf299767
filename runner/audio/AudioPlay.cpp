/*
 * Starts sounds on voices. Each play first checks that the engine runs, then finds the sound,
 * checks its audio group and gets a voice, with VoiceToPlay doing these steps for the three voice
 * plays. The voice is then begun, its OpenAL source is given gain, pitch and placement, and
 * Audio_StartVoice sets it going; the play handle is answered only if that succeeds. Sync group
 * plays take no voice here and add the sound to the group's thread instead.
 */
#include "audio/AudioPlay.h"

#include <AL/al.h>

#include "audio/AudioEmitter.h"
#include "audio/AudioGroups.h"
#include "audio/AudioLog.h"
#include "audio/AudioSources.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioSyncGroups.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

// The sound the id names; null, and logged, when there is none.
AudioSound* ExistingSound(AudioSoundId id) {
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) g_pMainConsole->Output("Error: no sound exists for soundid %d\n", id);
    return sound;
}

// The sound's audio group is loaded; logged when it is not.
bool GroupLoaded(AudioSoundId id, const AudioSound* sound) {
    // `sound` must not be null here, so ExistingSound has to come first, as it does in both
    // callers.
    if (AudioGroup_IsLoaded(sound->group)) return true;
    const char* name = Audio_GetAssetName(id);
    g_pMainConsole->Output("%s: Audio Group %d is not loaded\n", name != nullptr ? name : "<undefined>", sound->group);
    return false;
}

// A play's sound and a voice for it. Without a voice the play answers `refusal`: 0 for a sound
// that does not exist, the play's own answer for one whose group is not loaded (both logged), -1
// when no voice can be had.
struct VoicePlay {
    AudioSound* sound = nullptr;
    AudioVoice* voice = nullptr;
    int32_t refusal = -1;
};

// `unloadedAnswer` lets each play keep its own answer for a group that is not loaded: the plain
// play passes -1, the other two 0. The checks come before the allocation, so a refused play never
// takes a voice.
VoicePlay VoiceToPlay(AudioSoundId id, int32_t unloadedAnswer, float priority) {
    VoicePlay play;
    play.sound = ExistingSound(id);
    if (play.sound == nullptr) {
        play.refusal = 0;
        return play;
    }
    if (!GroupLoaded(id, play.sound)) {
        play.refusal = unloadedAnswer;
        return play;
    }
    // When this gives null, `refusal` still holds its initial -1.
    play.voice = Audio_AllocVoice(id, priority);
    return play;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_PlaySoundBasic(AudioSoundId id, float priority, bool loop) {
    if (!Audio_IsRunning()) return -1;
    const auto [sound, voice, refusal] = KW_LOCAL::VoiceToPlay(id, -1, priority);
    if (voice == nullptr) return refusal;
    // A queue sound whose source is already playing is not begun a second time. The test has to
    // stand before AudioVoice_BeginAtListener, which sets the voice up for a new play.
    if (sound->isQueue && AudioVoice_SourceState(voice) == AL_PLAYING) return -1;
    // Reading the error clears it, so one left by earlier calls is logged here and not blamed on
    // the start below.
    Audio_LogALError("Error before playing sample %d\n");
    AudioVoice_BeginAtListener(voice, id, sound, loop, priority);
    AudioVoice* started = Audio_StartVoice(sound, voice);
    Audio_LogALError("Error playing simple sound %d\n");
    return started != nullptr ? voice->playHandle : -1;
}

int32_t Audio_PlaySoundAt(AudioSoundId id, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority) {
    if (!Audio_IsRunning()) return -1;
    const auto [sound, voice, refusal] = KW_LOCAL::VoiceToPlay(id, 0, priority);
    if (voice == nullptr) return refusal;
    AudioVoice_Begin(voice, id, loop, priority);
    const ALuint source = Audio_VoiceSource(voice);
    Audio_LogIfALError("Error prior to playing sample\n");
    // The position is in world coordinates, so the source must not be relative to the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    Audio_SetSourceGain(source, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    Audio_LogIfALError("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, maximum);
    Audio_LogIfALError("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    alSource3f(source, AL_POSITION, x, y, z);
    // There is no emitter to move the sound, so the source stands still and adds no Doppler shift
    // of its own.
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Audio_LogIfALError("Error updating sample position\n");
    return Audio_StartVoice(sound, voice) != nullptr ? voice->playHandle : -1;
}

int32_t Audio_PlaySound(int32_t emitterIndex, AudioSoundId id, bool loop, float priority) {
    if (!Audio_IsRunning()) return -1;
    Audio_LogALError("Error prior to playing sample 2 %d\n");
    // An index outside the table is refused silently; one inside it that names no active emitter
    // is logged below.
    if (emitterIndex < 0 || emitterIndex >= Audio_EmitterTableSize()) return -1;
    AudioEmitter* emitter = Audio_GetEmitter(emitterIndex);
    if (emitter == nullptr || !emitter->inUse) {
        g_pMainConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    const auto [sound, voice, refusal] = KW_LOCAL::VoiceToPlay(id, 0, priority);
    if (voice == nullptr) return refusal;
    AudioVoice_Begin(voice, id, loop, priority);
    // Joined to the emitter before the start, so the emitter already knows the voice when it
    // begins to sound.
    emitter->AddVoice(voice);
    Audio_LogALError("Error prior to playing sample %d\n");
    const ALuint source = Audio_VoiceSource(voice);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMaximum);
    // Each gain goes through Audio_HeardGain before the product, not the product as a whole.
    Audio_SetSourceGain(source, Audio_HeardGain(sound->gain) * Audio_HeardGain(emitter->gain));
    alSourcef(source, AL_PITCH, sound->pitch * emitter->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position.x, emitter->position.y, emitter->position.z);
    alSource3f(source, AL_VELOCITY, emitter->velocity.x, emitter->velocity.y, emitter->velocity.z);
    AudioVoice* started = Audio_StartVoice(sound, voice);
    Audio_LogALError("Error playing sample %d\n");
    return started != nullptr ? voice->playHandle : -1;
}

int32_t Audio_PlayInSyncGroup(int32_t group, AudioSoundId id) {
    if (!Audio_IsRunning()) return -1;
    // The group is looked up first, so for a group that does not exist the sound is never examined
    // and nothing is logged here.
    COggThread* thread = Audio_GetSyncGroup(group);
    if (thread == nullptr) return -1;
    AudioSound* sound = KW_LOCAL::ExistingSound(id);
    if (sound == nullptr) return -1;
    if (!sound->IsOgg()) {
        g_pMainConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!KW_LOCAL::GroupLoaded(id, sound)) return -1;
    return Audio_AddToSyncGroup(thread, sound);
}
