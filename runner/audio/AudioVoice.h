// Voices: one playing instance of a sound on one source of the engine's pool (voice i always
// plays on source i). A play (AudioPlay.h) takes a finished voice, makes a new one while the
// channel count allows, or steals the least important one; a stop mutes the voice at once and
// stops its source a frame later. Every operation does nothing (or answers its "no audio" value)
// while the engine is not running.
#pragma once
#include <cstdint>

#include "audio/AudioSound.h"

class AudioEmitter;

struct AudioVoice {
    bool loop = false;
    bool active = false;
    int32_t stopping = 0;  // 1 or 2 during the silent stop
    bool ogg = false;
    bool stopped = false;  // an immediate stop was asked for (an Ogg voice ends with its channel)
    int32_t sourceIndex = -1;
    int32_t playHandle = 0;
    AudioSoundId soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    int32_t listenerMask = 1;
    AudioEmitter* emitter = nullptr;
};

constexpr float AUDIO_STOPPING_PRIORITY = -1000000000.0f;

int32_t Audio_VoiceCount();
AudioVoice* Audio_Voice(int32_t index);
// Stops every voice at once and deletes them (channel-count change and shutdown); the emitters
// have let go of them first.
void Audio_DeleteVoices();
// The play handle the next play gives out; back to 400001 when the engine starts.
void Audio_ResetPlayHandles();
// Starts a play on the voice: the next play handle, the sound, the loop flag and the priority,
// gain 1 and no fade.
void AudioVoice_Begin(AudioVoice* voice, AudioSoundId id, bool loop, float priority);
// The same with the default listener mask, on a source that plays at the listener: relative, at
// the origin, at the sound's gain and pitch.
void AudioVoice_BeginAtListener(AudioVoice* voice, AudioSoundId id, const AudioSound* sound, bool loop,
                                float priority);
// The OpenAL name of the voice's source (0 when it has none).
uint32_t Audio_VoiceSource(const AudioVoice* voice);
// The OpenAL state of the voice's source; AL_STOPPED when it has none.
int32_t AudioVoice_SourceState(const AudioVoice* voice);

AudioVoice* Audio_AllocVoice(AudioSoundId id, float priority);
// The first voice not in a silent stop that belongs to the play queue.
AudioVoice* Audio_FindQueueVoice(AudioSoundId queue);
// A voice for the play queue, set up for it (not started); null when none can be had.
AudioVoice* Audio_AllocQueueVoice(AudioSoundId queue, float priority);
// Starts the sound on the voice (its source set up): from its OpenAL buffer, through the Ogg
// player, or a play queue's buffers; null when it did not start.
AudioVoice* Audio_StartVoice(AudioSound* sound, AudioVoice* voice);
void AudioVoice_Stop(AudioVoice* voice, bool immediate);
void AudioVoice_Release(AudioVoice* voice);
void Audio_StopSound(AudioSoundId id);
void Audio_StopAll(bool immediate);
void Audio_Pause(AudioSoundId id);
void Audio_Resume(AudioSoundId id);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(AudioSoundId id);
bool Audio_IsPaused(AudioSoundId id);
bool Audio_IsVoicePlaying(const AudioVoice* voice);
bool Audio_IsVoicePaused(const AudioVoice* voice);
// The active voice with this play handle that is not in a silent stop.
AudioVoice* Audio_FindVoiceById(int32_t handle);

// What a sound id or a play handle (standing for its voice's sound) names, answered as for no
// sound when audio is off. Exists: an asset, or a voice that plays; buffer sounds, play queues
// and streams never count.
bool Audio_Exists(AudioSoundId id);
// The asset's name, "<undefined>" otherwise.
const char* Audio_GetName(AudioSoundId id);
// Seconds; -1 with audio off, without the new-audio option or when nothing is found.
double Audio_GetLength(AudioSoundId id);

void Audio_SetGain(AudioSoundId id, float gain, int32_t milliseconds);
float Audio_GetGain(AudioSoundId id);
void AudioVoice_SetGain(AudioVoice* voice, float gain, int32_t milliseconds);
void Audio_SetPitch(AudioSoundId id, float pitch);
float Audio_GetPitch(AudioSoundId id);
void Audio_SetTrackPos(AudioSoundId id, float seconds);
double Audio_GetTrackPos(AudioSoundId id);
int32_t Audio_GetVoiceListenerMask(int32_t handle);
void Audio_SetVoiceListenerMask(int32_t handle, int32_t mask);

// The frame's steps: sound fades over the four tables, then every active voice's silent stop,
// fade and source gain.
void Audio_TickSoundFades();
void Audio_TickVoices();
