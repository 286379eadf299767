#include "audio/AudioVoice.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/AudioBufferSounds.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"
#include "audio/AudioListener.h"
#include "audio/OggAudio.h"
#include "audio/SoundHardware.h"
#include "core/Console.h"

namespace {

std::vector<std::unique_ptr<AudioVoice>> g_Voices;
constexpr int32_t kFirstPlayHandle = 400001;
int32_t g_NextPlayHandle = kFirstPlayHandle;

ALint SourceInt(const AudioVoice* voice, ALenum what) {
    ALint value = 0;
    alGetSourcei(Audio_VoiceSource(voice), what, &value);
    return value;
}

ALint SourceState(const AudioVoice* voice) { return voice->sourceIndex >= 0 ? SourceInt(voice, AL_SOURCE_STATE) : AL_STOPPED; }

bool PlaysQueue(const AudioVoice* voice) { return Audio_IsQueueId(voice->soundId); }

// Logs a pending OpenAL error with a text that shows its code.
void LogALError(const char* format) {
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_pMainConsole->Output(format, error);
}
// Logs the text when OpenAL reports an error.
void LogIfALError(const char* text) {
    if (alGetError() != AL_NO_ERROR) g_pMainConsole->Output("%s", text);
}

// A voice handed out by an allocation plays on no emitter until its play puts it on one.
AudioVoice* Taken(AudioVoice* voice) {
    if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
    return voice;
}

// The sound of a play, or null after the play's message with `refusal` set to what the play
// answers: 0 for a sound that does not exist, `unloadedAnswer` for one whose group is not loaded.
AudioSound* SoundToPlay(AudioSoundId id, int32_t unloadedAnswer, int32_t& refusal) {
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) {
        g_pMainConsole->Output("Error: no sound exists for soundid %d\n", id);
        refusal = 0;
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        const char* name = Audio_GetAssetName(id);
        g_pMainConsole->Output("%s: Audio Group %d is not loaded\n", name != nullptr ? name : "<undefined>", sound->group);
        refusal = unloadedAnswer;
        return nullptr;
    }
    return sound;
}

// A source that plays at the listener: relative, at the origin, at the sound's gain and pitch.
void SetUpPlainSource(const AudioVoice* voice, const AudioSound* sound) {
    const ALuint source = Audio_VoiceSource(voice);
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

void BeginVoice(AudioVoice* voice, AudioSoundId id, bool loop, float priority) {
    voice->playHandle = g_NextPlayHandle++;
    voice->soundId = id;
    voice->loop = loop;
    voice->priority = priority;
    voice->gain = 1.0f;
    voice->fadeFrames = 0;
}

// Frames a fade of `milliseconds` takes at the current room's speed, at least one.
int32_t FadeFrames(int32_t milliseconds) {
    const int32_t frameTime = std::max(1, 1000 / SoundHardware_RoomSpeed());
    return std::max(1, milliseconds / frameTime);
}

float SoundGainOf(const AudioVoice* voice) {
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    return sound != nullptr && !Audio_IsOff() ? sound->gain : 1.0f;
}

void ApplySourceGain(const AudioVoice* voice) {
    const float emitterGain = voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
    alSourcef(Audio_VoiceSource(voice), AL_GAIN, voice->gain * SoundGainOf(voice) * emitterGain);
}

bool Audible(const AudioVoice* voice) { return voice->active && voice->stopping == 0 && voice->sourceIndex >= 0; }

template <typename F>
void ForVoicesOf(AudioSoundId id, F&& f) {
    if (Audio_IsPlayHandle(id)) {
        if (AudioVoice* voice = Audio_FindVoiceById(id)) f(voice);
        return;
    }
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->soundId == id) f(voice.get());
}

// A value of the voice a play handle names, or of the sound an id names; `none` when neither.
float VoiceOrSoundValue(AudioSoundId id, float none, float AudioVoice::*ofVoice, float AudioSound::*ofSound) {
    if (Audio_IsPlayHandle(id)) {
        const AudioVoice* voice = Audio_FindVoiceById(id);
        return voice != nullptr ? voice->*ofVoice : none;
    }
    const AudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->*ofSound : none;
}

// Pauses or resumes a voice of an existing sound: an Ogg voice through its channel, another
// when its source plays (pause) or is paused (resume).
void PauseOrResume(AudioVoice* voice, bool pause) {
    if (!voice->active || Audio_GetSound(voice->soundId) == nullptr) return;
    if (voice->ogg) {
        (pause ? g_OggAudioHooks.pauseChannel : g_OggAudioHooks.resumeChannel)(voice->sourceIndex);
        return;
    }
    if (SourceState(voice) != (pause ? AL_PLAYING : AL_PAUSED)) return;
    if (pause) alSourcePause(Audio_VoiceSource(voice));
    else alSourcePlay(Audio_VoiceSource(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        g_pMainConsole->Output(pause ? "Error pausing sound %d error code %d\n" : "Error resuming sound %d error code %d\n",
                               voice->soundId, error);
}
void PauseVoice(AudioVoice* voice) { PauseOrResume(voice, true); }
void ResumeVoice(AudioVoice* voice) { PauseOrResume(voice, false); }

}  // namespace

int32_t Audio_VoiceCount() { return static_cast<int32_t>(g_Voices.size()); }

AudioVoice* Audio_Voice(int32_t index) {
    return index >= 0 && index < Audio_VoiceCount() ? g_Voices[static_cast<size_t>(index)].get() : nullptr;
}

void Audio_DeleteVoices() {
    Audio_StopAll(true);
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice.get());
    Audio_ClearEmitterVoices();
    g_Voices.clear();
}

void Audio_ResetPlayHandles() { g_NextPlayHandle = kFirstPlayHandle; }

uint32_t Audio_VoiceSource(const AudioVoice* voice) { return voice != nullptr ? Audio_Source(voice->sourceIndex) : 0; }

AudioVoice* Audio_FindVoiceById(int32_t handle) {
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->active && voice->stopping == 0 && voice->playHandle == handle) return voice.get();
    return nullptr;
}

AudioVoice* Audio_FindQueueVoice(AudioSoundId queue) {
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->stopping == 0 && voice->soundId == queue) return voice.get();
    return nullptr;
}

AudioVoice* Audio_AllocVoice(AudioSoundId id, float priority) {
    if (!Audio_IsRunning()) return nullptr;
    const AudioSound* sound = Audio_GetSound(id);
    const bool ogg = sound != nullptr && sound->IsOgg();
    if (sound != nullptr && sound->isQueue) {
        if (AudioVoice* voice = Audio_FindQueueVoice(id)) return voice;
    }
    for (std::unique_ptr<AudioVoice>& slot : g_Voices) {
        AudioVoice* voice = slot.get();
        if (PlaysQueue(voice) && SourceInt(voice, AL_BUFFERS_QUEUED) > 0) continue;
        if (!voice->active) return Taken(voice);
        if (!voice->ogg) {
            const ALint state = SourceState(voice);
            if (state == AL_STOPPED || state == AL_INITIAL) {
                AudioVoice_Release(voice);
                return Taken(voice);
            }
        } else if (voice->stopped && voice->stopping == 0 && ogg) {
            return Taken(voice);
        }
    }
    if (Audio_VoiceCount() < Audio_ChannelCount() && Audio_VoiceCount() < Audio_SourceCount()) {
        auto voice = std::make_unique<AudioVoice>();
        voice->sourceIndex = Audio_VoiceCount();
        voice->listenerMask = Audio_GetListenerMask();
        g_Voices.push_back(std::move(voice));
        return g_Voices.back().get();
    }
    AudioVoice* cheapest = nullptr;
    for (std::unique_ptr<AudioVoice>& slot : g_Voices) {
        AudioVoice* voice = slot.get();
        if (voice->ogg && !ogg) continue;
        if (voice->priority < priority && (cheapest == nullptr || voice->priority < cheapest->priority)) cheapest = voice;
    }
    if (cheapest == nullptr) return nullptr;
    AudioVoice_Stop(cheapest, true);
    return Taken(cheapest);
}

int32_t Audio_PlaySoundBasic(AudioSoundId id, float priority, bool loop) {
    if (!Audio_IsRunning()) return -1;
    int32_t refusal = 0;
    AudioSound* sound = SoundToPlay(id, -1, refusal);
    if (sound == nullptr) return refusal;
    AudioVoice* voice = Audio_AllocVoice(id, priority);
    if (voice == nullptr) return -1;
    if (sound->isQueue && SourceState(voice) == AL_PLAYING) return -1;
    LogALError("Error before playing sample %d\n");
    BeginVoice(voice, id, loop, priority);
    voice->listenerMask = Audio_GetListenerMask();
    SetUpPlainSource(voice, sound);
    AudioVoice* started = Audio_StartVoice(sound, voice);
    LogALError("Error playing simple sound %d\n");
    return started != nullptr ? voice->playHandle : -1;
}

AudioVoice* Audio_AllocQueueVoice(AudioSoundId queue, float priority) {
    const AudioSound* sound = Audio_GetSound(queue);
    AudioVoice* voice = sound != nullptr ? Audio_AllocVoice(queue, priority) : nullptr;
    if (voice == nullptr) return nullptr;
    BeginVoice(voice, queue, false, priority);
    voice->listenerMask = Audio_GetListenerMask();
    SetUpPlainSource(voice, sound);
    return voice;
}

int32_t Audio_PlaySoundAt(AudioSoundId id, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority) {
    if (!Audio_IsRunning()) return -1;
    int32_t refusal = 0;
    AudioSound* sound = SoundToPlay(id, 0, refusal);
    if (sound == nullptr) return refusal;
    AudioVoice* voice = Audio_AllocVoice(id, priority);
    if (voice == nullptr) return -1;
    BeginVoice(voice, id, loop, priority);
    const ALuint source = Audio_VoiceSource(voice);
    LogIfALError("Error prior to playing sample\n");
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    LogIfALError("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, maximum);
    LogIfALError("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    alSource3f(source, AL_POSITION, x, y, z);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    LogIfALError("Error updating sample position\n");
    return Audio_StartVoice(sound, voice) != nullptr ? voice->playHandle : -1;
}

int32_t Audio_PlaySound(int32_t emitterIndex, AudioSoundId id, bool loop, float priority) {
    if (!Audio_IsRunning()) return -1;
    LogALError("Error prior to playing sample 2 %d\n");
    if (emitterIndex < 0 || emitterIndex >= Audio_EmitterTableSize()) return -1;
    AudioEmitter* emitter = Audio_GetEmitter(emitterIndex);
    if (emitter == nullptr || !emitter->inUse) {
        g_pMainConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    int32_t refusal = 0;
    AudioSound* sound = SoundToPlay(id, 0, refusal);
    if (sound == nullptr) return refusal;
    AudioVoice* voice = Audio_AllocVoice(id, priority);
    if (voice == nullptr) return -1;
    BeginVoice(voice, id, loop, priority);
    emitter->AddVoice(voice);
    LogALError("Error prior to playing sample %d\n");
    const ALuint source = Audio_VoiceSource(voice);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMaximum);
    alSourcef(source, AL_GAIN, sound->gain * emitter->gain);
    alSourcef(source, AL_PITCH, sound->pitch * emitter->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
    alSource3f(source, AL_POSITION, emitter->position.x, emitter->position.y, emitter->position.z);
    alSource3f(source, AL_VELOCITY, emitter->velocity.x, emitter->velocity.y, emitter->velocity.z);
    AudioVoice* started = Audio_StartVoice(sound, voice);
    LogALError("Error playing sample %d\n");
    return started != nullptr ? voice->playHandle : -1;
}

AudioVoice* Audio_StartVoice(AudioSound* sound, AudioVoice* voice) {
    if (Audio_IsOff() || sound == nullptr || voice == nullptr) return nullptr;
    bool started = false;
    if (sound->isQueue) {
        alSourcePlay(Audio_VoiceSource(voice));
        started = true;
    } else if (sound->IsOgg()) {
        started = g_OggAudioHooks.playSound(voice->sourceIndex, sound, voice->loop, sound->startOffset) != -1;
    } else if (sound->alBuffer > 0) {
        const ALuint source = Audio_VoiceSource(voice);
        alSourcei(source, AL_BUFFER, sound->alBuffer);
        LogIfALError("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
        if (sound->startOffset > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->startOffset);
            Audio_CheckALError("set track position offset failed");
        }
        alSourcePlay(source);
        started = true;
    }
    if (!started) return nullptr;
    voice->stopped = false;
    voice->ogg = sound->IsOgg();
    voice->active = true;
    return voice;
}

void AudioVoice_Stop(AudioVoice* voice, bool immediate) {
    if (Audio_IsOff() || voice == nullptr || (!voice->active && !PlaysQueue(voice))) return;
    if (immediate) {
        voice->stopped = true;
        if (voice->ogg) {
            g_OggAudioHooks.stopChannel(voice->sourceIndex);
            return;
        }
        alSourceStop(Audio_VoiceSource(voice));
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) g_pMainConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        AudioVoice_Release(voice);
        return;
    }
    if (voice->stopping != 0) return;
    voice->stopping = 1;
    voice->gain = 0.0f;
    voice->priority = AUDIO_STOPPING_PRIORITY;
    alSourcef(Audio_VoiceSource(voice), AL_GAIN, 0.0f);
}

void AudioVoice_Release(AudioVoice* voice) {
    if (voice == nullptr) return;
    voice->active = false;
    voice->stopping = 0;
    voice->stopped = false;
    if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
    if (PlaysQueue(voice)) {
        Audio_ProcessQueue(voice, voice->soundId, true);
        // The voice may go to another sound now: the queue makes a new one for its next buffer.
        AudioSound* queue = Audio_GetSound(voice->soundId);
        if (queue != nullptr && queue->queueVoice == voice) queue->queueVoice = nullptr;
    }
    alSourcei(Audio_VoiceSource(voice), AL_BUFFER, 0);
}

void Audio_StopSound(AudioSoundId id) {
    if (!Audio_IsRunning()) return;
    if (Audio_IsPlayHandle(id)) {
        AudioVoice_Stop(Audio_FindVoiceById(id), false);
        return;
    }
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->soundId == id && !voice->stopped) AudioVoice_Stop(voice.get(), false);
}

void Audio_StopAll(bool immediate) {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_Voices) AudioVoice_Stop(voice.get(), immediate);
}

void Audio_Pause(AudioSoundId id) {
    if (Audio_IsRunning()) ForVoicesOf(id, PauseVoice);
}

void Audio_Resume(AudioSoundId id) {
    if (Audio_IsRunning()) ForVoicesOf(id, ResumeVoice);
}

void Audio_PauseAll() {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_Voices) PauseVoice(voice.get());
}

void Audio_ResumeAll() {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : g_Voices) ResumeVoice(voice.get());
}

bool Audio_IsVoicePlaying(const AudioVoice* voice) {
    if (voice == nullptr || !voice->active) return false;
    if (voice->ogg) return true;
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_IsVoicePaused(const AudioVoice* voice) {
    return voice != nullptr && voice->active && SourceState(voice) == AL_PAUSED;
}

bool Audio_IsPlaying(AudioSoundId id) {
    if (!Audio_IsRunning()) return false;
    bool any = false;
    ForVoicesOf(id, [&](AudioVoice* voice) { any = any || Audio_IsVoicePlaying(voice); });
    return any;
}

bool Audio_IsPaused(AudioSoundId id) {
    if (!Audio_IsRunning()) return false;
    bool any = false;
    ForVoicesOf(id, [&](AudioVoice* voice) { any = any || Audio_IsVoicePaused(voice); });
    return any;
}

void AudioVoice_SetGain(AudioVoice* voice, float gain, int32_t milliseconds) {
    if (voice == nullptr) return;
    if (milliseconds != 0) {
        const int32_t frames = FadeFrames(milliseconds);
        voice->fadeStep = static_cast<float>((static_cast<double>(gain) - voice->gain) / frames);
        voice->fadeFrames = frames;
        return;
    }
    if (gain == voice->gain && voice->fadeFrames == 0) return;
    voice->gain = gain;
    voice->fadeFrames = 0;
    if (Audible(voice)) ApplySourceGain(voice);
}

void Audio_SetGain(AudioSoundId id, float gain, int32_t milliseconds) {
    if (!Audio_IsRunning()) return;
    if (Audio_IsPlayHandle(id)) {
        AudioVoice_SetGain(Audio_FindVoiceById(id), gain, milliseconds);
        return;
    }
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    if (milliseconds != 0) {
        const int32_t frames = FadeFrames(milliseconds);
        sound->fadeStep = static_cast<float>((static_cast<double>(gain) - sound->gain) / frames);
        sound->fadeFrames = frames;
        return;
    }
    if (gain == sound->gain && sound->fadeFrames == 0) return;
    sound->gain = gain;
    sound->fadeFrames = 0;
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->soundId == id && Audible(voice.get())) ApplySourceGain(voice.get());
}

float Audio_GetGain(AudioSoundId id) {
    return Audio_IsRunning() ? VoiceOrSoundValue(id, 0.0f, &AudioVoice::gain, &AudioSound::gain) : 0.0f;
}

void Audio_SetPitch(AudioSoundId id, float pitch) {
    if (!Audio_IsRunning()) return;
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (Audio_IsPlayHandle(id)) {
        AudioVoice* voice = Audio_FindVoiceById(id);
        if (voice == nullptr) return;
        voice->pitch = pitch;
        if (voice->sourceIndex >= 0) alSourcef(Audio_VoiceSource(voice), AL_PITCH, pitch);
        return;
    }
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    sound->pitch = pitch;
    for (std::unique_ptr<AudioVoice>& voice : g_Voices) {
        if (voice->soundId != id || !Audible(voice.get())) continue;
        const float emitterPitch = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
        alSourcef(Audio_VoiceSource(voice.get()), AL_PITCH, pitch * emitterPitch);
    }
}

float Audio_GetPitch(AudioSoundId id) {
    return Audio_IsRunning() ? VoiceOrSoundValue(id, 1.0f, &AudioVoice::pitch, &AudioSound::pitch) : 1.0f;
}

void Audio_SetTrackPos(AudioSoundId id, float seconds) {
    if (Audio_IsOff()) return;
    if (Audio_IsQueueId(id)) {
        g_pMainConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (!Audio_IsRunning()) return;
    if (seconds < 0.0f) seconds = 0.0f;
    if (Audio_IsPlayHandle(id)) {
        AudioVoice* voice = Audio_FindVoiceById(id);
        if (voice == nullptr) return;
        if (voice->ogg) {
            g_OggAudioHooks.setChannelPosition(voice->sourceIndex, seconds);
        } else if (Audio_IsVoicePlaying(voice)) {
            alSourcef(Audio_VoiceSource(voice), AL_SEC_OFFSET, seconds);
            Audio_CheckALError("Set track position failed");
        }
        return;
    }
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr || id < 0) return;
    if (seconds < Audio_GetLength(id)) sound->startOffset = seconds;
}

double Audio_GetTrackPos(AudioSoundId id) {
    if (!Audio_IsRunning()) return 0.0;
    const AudioVoice* voice = nullptr;
    if (Audio_IsPlayHandle(id)) {
        voice = Audio_FindVoiceById(id);
    } else if (Audio_IsQueueId(id)) {
        const AudioSound* queue = Audio_GetSound(id);
        voice = queue != nullptr ? queue->queueVoice : nullptr;
    } else {
        const AudioSound* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->startOffset : 0.0;
    }
    if (voice == nullptr) return 0.0;
    AudioSound* sound = Audio_GetSound(voice->soundId);
    if (sound == nullptr) return 0.0;
    if (!voice->ogg) {
        float seconds = 0.0f;
        alGetSourcef(Audio_VoiceSource(voice), AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (voice->stopped) return 0.0;
    return g_OggAudioHooks.channelPosition(voice, sound);
}

int32_t Audio_GetVoiceListenerMask(int32_t handle) {
    if (!Audio_IsRunning() || !Audio_IsPlayHandle(handle)) return 1;
    const AudioVoice* voice = Audio_FindVoiceById(handle);
    return voice != nullptr ? voice->listenerMask : 1;
}

void Audio_SetVoiceListenerMask(int32_t handle, int32_t mask) {
    if (!Audio_IsRunning() || !Audio_IsPlayHandle(handle)) return;
    if (AudioVoice* voice = Audio_FindVoiceById(handle)) voice->listenerMask = mask;
}

void Audio_TickSoundFades() {
    for (AudioSoundTable* table : {&Audio_Assets(), &Audio_BufferSounds(), &Audio_PlayQueues(), &Audio_Streams()}) {
        for (int32_t i = 0; i < table->Count(); ++i) {
            AudioSound* sound = table->Get(i);
            if (sound == nullptr || sound->fadeFrames <= 0) continue;
            sound->gain = std::clamp(sound->gain + sound->fadeStep, 0.0f, 1.0f);
            --sound->fadeFrames;
        }
    }
}

void Audio_TickVoices() {
    for (std::unique_ptr<AudioVoice>& slot : g_Voices) {
        AudioVoice* voice = slot.get();
        if (!voice->active) continue;
        if (voice->stopping != 0) {
            ++voice->stopping;
            if (voice->stopping > 2) voice->stopping = 0;
            if (voice->stopping == 2) AudioVoice_Stop(voice, true);
            continue;
        }
        if (voice->fadeFrames > 0) {
            voice->gain = static_cast<float>(std::clamp(static_cast<double>(voice->gain) + voice->fadeStep, 0.0, 1.0));
            --voice->fadeFrames;
        }
        if (voice->sourceIndex >= 0) ApplySourceGain(voice);
    }
}
