/*
 * Hands out, starts, stops and adjusts the voices that play sounds. A play allocates a voice,
 * begins it (play handle, sound, priority) and then starts it; the start makes it active, and
 * until then no handle lookup finds it. Callers name either a play handle, meaning one voice, or a
 * sound id, meaning the sound's record and the voices that carry it. Gains and fades are kept in
 * those records, and the frame's ticks turn them into source gains. A delayed stop is also
 * finished by the tick, so it ends only while the ticks keep running.
 */
#include "audio/AudioVoice.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/AudioBufferSounds.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioListener.h"
#include "audio/AudioLog.h"
#include "audio/AudioSources.h"
#include "audio/AudioSwitches.h"
#include "audio/OggAudio.h"
#include "audio/SoundFrames.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

// Voices are appended or cleared all together, not taken out singly, so a voice's index stays
// equal to its source index. Each is held by pointer, so its address survives the vector's growth;
// emitters and play queues keep such addresses.
std::vector<std::unique_ptr<AudioVoice>> g_Voices;
constexpr int32_t kFirstPlayHandle = 400001;
// Goes up by one with each begun play, so a reused voice gets a new handle and its old one no
// longer finds it.
int32_t g_NextPlayHandle = kFirstPlayHandle;

// The value starts at 0 because OpenAL leaves it untouched when the query fails.
ALint SourceInt(const AudioVoice* voice, ALenum what) {
    ALint value = 0;
    alGetSourcei(Audio_VoiceSource(voice), what, &value);
    return value;
}

// Judged by the sound id, which stays on the voice after its play ends, so an inactive voice can
// still count as a queue's.
bool PlaysQueue(const AudioVoice* voice) { return Audio_IsQueueId(voice->soundId); }

// Takes the voice off its emitter's list (its slot there stays, empty).
void LeaveEmitter(AudioVoice* voice) {
    AudioEmitter* emitter = voice->emitter;
    if (emitter == nullptr) return;
    for (AudioVoice*& slot : emitter->voices)
        if (slot == voice) slot = nullptr;
    voice->emitter = nullptr;
}

// A voice handed out by an allocation plays on no emitter until its play puts it on one.
AudioVoice* Taken(AudioVoice* voice) {
    LeaveEmitter(voice);
    return voice;
}

// A sound that no longer exists counts as gain 1, leaving the voice at its own and its emitter's
// gain.
float SoundGainOf(const AudioVoice* voice) {
    const AudioSound* sound = Audio_GetSound(voice->soundId);
    return sound != nullptr && !Audio_IsOff() ? sound->gain : 1.0f;
}

// The voice's gain, its sound's and its emitter's, each below 0 counting as 0.
void ApplySourceGain(const AudioVoice* voice) {
    // With no emitter the factor is 1: a voice at 0.5 playing a sound at 0.8 gives the source 0.4.
    const float emitterGain = voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
    Audio_SetSourceGain(Audio_VoiceSource(voice),
                        Audio_HeardGain(voice->gain) * Audio_HeardGain(SoundGainOf(voice)) * Audio_HeardGain(emitterGain));
}

// Sets the gain of a voice or a sound: a time not 0 starts a fade over whole frames toward it
// (advanced by the frame's step); else the gain is set at once, true when that changed the gain
// or ended a fade.
template <typename Gained>
bool SetGainOf(Gained* gained, float gain, int32_t milliseconds) {
    if (milliseconds != 0) {
        const int32_t frames = Sound_FadeFrames(milliseconds);
        // The gain itself does not move yet: from 1.0 toward 0.25 over 30 frames the step is
        // -0.025, and the ticks add it once a frame. False tells the caller there is nothing to
        // hand to a source now.
        gained->fadeStep = static_cast<float>((static_cast<double>(gain) - gained->gain) / frames);
        gained->fadeFrames = frames;
        return false;
    }
    // An equal gain still matters while a fade runs, since the fade would carry the gain away from
    // it.
    if (gain == gained->gain && gained->fadeFrames == 0) return false;
    gained->gain = gain;
    gained->fadeFrames = 0;
    return true;
}

// Voices whose source may be given a new gain or pitch at once. One in its silent stop is left
// out, as a new gain would make it heard again.
bool Audible(const AudioVoice* voice) { return voice->active && voice->stopping == 0 && voice->sourceIndex >= 0; }

// A play handle reaches at most one voice. A sound id reaches every voice that carries it,
// finished ones included, because the id outlives the play; the function passed in must check
// `active` itself.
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
    // The member pointers pick the field, so the gain and pitch getters share this lookup and
    // differ only in field and fallback (0 for gain, 1 for pitch).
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
    // The source index doubles as the channel number for the Ogg player.
    if (voice->ogg) {
        (pause ? g_OggAudioHooks.pauseChannel : g_OggAudioHooks.resumeChannel)(voice->sourceIndex);
        return;
    }
    // The state check matters most for resuming: alSourcePlay on a playing source starts it over
    // from the beginning, and on a stopped one it would play the sound again.
    if (AudioVoice_SourceState(voice) != (pause ? AL_PLAYING : AL_PAUSED)) return;
    if (pause) alSourcePause(Audio_VoiceSource(voice));
    else alSourcePlay(Audio_VoiceSource(voice));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        g_pMainConsole->Output(pause ? "Error pausing sound %d error code %d\n" : "Error resuming sound %d error code %d\n",
                               voice->soundId, error);
}
void PauseVoice(AudioVoice* voice) { PauseOrResume(voice, true); }
void ResumeVoice(AudioVoice* voice) { PauseOrResume(voice, false); }

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_VoiceCount() { return static_cast<int32_t>(KW_LOCAL::g_Voices.size()); }

// Null for an index out of range, negative ones included.
AudioVoice* Audio_Voice(int32_t index) {
    return index >= 0 && index < Audio_VoiceCount() ? KW_LOCAL::g_Voices[static_cast<size_t>(index)].get() : nullptr;
}

// The stop comes first, while the voices still exist. It releases the others but only tells an Ogg
// voice's channel to stop, so an emitter still listing an Ogg voice would keep a pointer to freed
// memory.
void Audio_DeleteVoices() {
    Audio_StopAll(true);
    KW_LOCAL::g_Voices.clear();
}

void Audio_ResetPlayHandles() { KW_LOCAL::g_NextPlayHandle = KW_LOCAL::kFirstPlayHandle; }

// Leaves the source and the `active` flag alone; Audio_StartVoice sets that flag once the sound
// has started. Clearing the fade keeps one left from the voice's last play from moving the new
// gain.
void AudioVoice_Begin(AudioVoice* voice, AudioSoundId id, bool loop, float priority) {
    voice->playHandle = KW_LOCAL::g_NextPlayHandle++;
    voice->soundId = id;
    voice->loop = loop;
    voice->priority = priority;
    voice->gain = 1.0f;
    voice->fadeFrames = 0;
}

void AudioVoice_BeginAtListener(AudioVoice* voice, AudioSoundId id, const AudioSound* sound, bool loop,
                                float priority) {
    AudioVoice_Begin(voice, id, loop, priority);
    voice->listenerMask = Audio_GetListenerMask();
    const ALuint source = Audio_VoiceSource(voice);
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    Audio_SetSourceGain(source, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // With a relative source the position is an offset from the listener, so the origin means no
    // panning and no distance, wherever the listener goes. The source may have played at an
    // emitter before, so all of these are set again for each play.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
}

uint32_t Audio_VoiceSource(const AudioVoice* voice) { return voice != nullptr ? Audio_Source(voice->sourceIndex) : 0; }

// Without a source the voice reads as stopped, so callers need no check of their own.
int32_t AudioVoice_SourceState(const AudioVoice* voice) {
    return voice->sourceIndex >= 0 ? KW_LOCAL::SourceInt(voice, AL_SOURCE_STATE) : AL_STOPPED;
}

// A handle stops finding its voice as soon as the silent stop begins, a frame before the source
// stops. To scripts the sound is gone at once.
AudioVoice* Audio_FindVoiceById(int32_t handle) {
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices)
        if (voice->active && voice->stopping == 0 && voice->playHandle == handle) return voice.get();
    return nullptr;
}

// `active` is not asked for: a queue's voice may be set up and hold buffers before it is started,
// and it must be found then too.
AudioVoice* Audio_FindQueueVoice(AudioSoundId queue) {
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices)
        if (voice->stopping == 0 && voice->soundId == queue) return voice.get();
    return nullptr;
}

// Tries the cheapest way first: the queue's own voice, a finished voice, a new one, then stealing.
// Null when none of these works. The voice comes back not yet begun, so its sound id and handle
// may still be those of its last play.
AudioVoice* Audio_AllocVoice(AudioSoundId id, float priority) {
    using namespace KW_LOCAL;
    if (!Audio_IsRunning()) return nullptr;
    const AudioSound* sound = Audio_GetSound(id);
    const bool ogg = sound != nullptr && sound->IsOgg();
    if (sound != nullptr && sound->isQueue) {
        // A play queue keeps to one voice; a second one would split its buffers over two sources.
        if (AudioVoice* voice = Audio_FindQueueVoice(id)) return voice;
    }
    for (std::unique_ptr<AudioVoice>& slot : g_Voices) {
        AudioVoice* voice = slot.get();
        // The source still holds buffers of a queue, so the voice is not free even when it is
        // inactive.
        if (PlaysQueue(voice) && SourceInt(voice, AL_BUFFERS_QUEUED) > 0) continue;
        if (!voice->active) return Taken(voice);
        if (!voice->ogg) {
            const ALint state = AudioVoice_SourceState(voice);
            if (state == AL_STOPPED || state == AL_INITIAL) {
                // A source that runs out does not clear its voice's `active` flag. The finished
                // voice is cleaned up here, when it is wanted again.
                AudioVoice_Release(voice);
                return Taken(voice);
            }
        } else if (voice->stopped && voice->stopping == 0 && ogg) {
            // A stopped Ogg voice stays active until its channel is done. It can be handed on
            // before that, but only to another Ogg sound, which goes through the same channel.
            return Taken(voice);
        }
    }
    if (Audio_VoiceCount() < Audio_ChannelCount() && Audio_VoiceCount() < Audio_SourceCount()) {
        auto voice = std::make_unique<AudioVoice>();
        // The count before the append is the new voice's index, and so its source. The check
        // against the source count keeps that index inside the pool.
        voice->sourceIndex = Audio_VoiceCount();
        voice->listenerMask = Audio_GetListenerMask();
        g_Voices.push_back(std::move(voice));
        return g_Voices.back().get();
    }
    AudioVoice* cheapest = nullptr;
    for (std::unique_ptr<AudioVoice>& slot : g_Voices) {
        AudioVoice* voice = slot.get();
        if (voice->ogg && !ogg) continue;
        // Only a strictly lower priority is stolen. With voices at 5, 2 and 8, a play at 4 takes
        // the one at 2, while a play at 2 gets none. A voice in its silent stop has
        // AUDIO_STOPPING_PRIORITY and so goes first.
        if (voice->priority < priority && (cheapest == nullptr || voice->priority < cheapest->priority)) cheapest = voice;
    }
    if (cheapest == nullptr) return nullptr;
    AudioVoice_Stop(cheapest, true);
    return Taken(cheapest);
}

// A voice the queue already had is begun again as well, under a new play handle.
AudioVoice* Audio_AllocQueueVoice(AudioSoundId queue, float priority) {
    const AudioSound* sound = Audio_GetSound(queue);
    AudioVoice* voice = sound != nullptr ? Audio_AllocVoice(queue, priority) : nullptr;
    if (voice == nullptr) return nullptr;
    AudioVoice_BeginAtListener(voice, queue, sound, false, priority);
    return voice;
}

// On failure the voice's flags are left as they were, so a voice that was not active stays free
// for the next allocation.
AudioVoice* Audio_StartVoice(AudioSound* sound, AudioVoice* voice) {
    if (Audio_IsOff() || sound == nullptr || voice == nullptr) return nullptr;
    bool started = false;
    // The buffers are already queued on the source, so it only has to play.
    if (sound->isQueue) {
        alSourcePlay(Audio_VoiceSource(voice));
        started = true;
    } else if (sound->IsOgg()) {
        started = g_OggAudioHooks.playSound(voice->sourceIndex, sound, voice->loop, sound->startOffset) != -1;
    } else if (sound->alBuffer > 0) {
        const ALuint source = Audio_VoiceSource(voice);
        alSourcei(source, AL_BUFFER, sound->alBuffer);
        Audio_LogIfALError("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop ? AL_TRUE : AL_FALSE);
        // Set before the play, so the sound begins at the offset instead of jumping there after it
        // is heard.
        if (sound->startOffset > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->startOffset);
            Audio_CheckALError("set track position offset failed");
        }
        alSourcePlay(source);
        started = true;
    }
    if (!started) return nullptr;
    voice->stopped = false;
    // Pausing, seeking and stopping choose between the Ogg channel and the plain source by this
    // flag.
    voice->ogg = sound->IsOgg();
    voice->active = true;
    return voice;
}

// An immediate stop ends the source now. Otherwise the voice is muted and marked, and
// Audio_TickVoices stops it at its next step. Null is accepted, so a failed handle lookup can be
// passed straight in.
void AudioVoice_Stop(AudioVoice* voice, bool immediate) {
    // An inactive voice of a play queue is let through, because its source can still hold buffers
    // that the release must give back.
    if (Audio_IsOff() || voice == nullptr || (!voice->active && !KW_LOCAL::PlaysQueue(voice))) return;
    if (immediate) {
        voice->stopped = true;
        if (voice->ogg) {
            // No release here: the voice stays active until the channel has ended.
            g_OggAudioHooks.stopChannel(voice->sourceIndex);
            return;
        }
        alSourceStop(Audio_VoiceSource(voice));
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) g_pMainConsole->Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        AudioVoice_Release(voice);
        return;
    }
    // A second request must not set the count back to 1, which would put off the stop by another
    // frame.
    if (voice->stopping != 0) return;
    voice->stopping = 1;
    voice->gain = 0.0f;
    voice->priority = AUDIO_STOPPING_PRIORITY;
    alSourcef(Audio_VoiceSource(voice), AL_GAIN, 0.0f);
}

// Frees the voice for another sound. The source must be stopped or never played by now, since
// OpenAL refuses to change the buffer of one that is playing or paused.
void AudioVoice_Release(AudioVoice* voice) {
    if (voice == nullptr) return;
    voice->active = false;
    voice->stopping = 0;
    voice->stopped = false;
    KW_LOCAL::LeaveEmitter(voice);
    if (KW_LOCAL::PlaysQueue(voice)) {
        // Done while the queue's buffers are still on the source; the detach at the end drops
        // whatever is left.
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
    // The silent stop is used here. Voices with `stopped` set are Ogg voices whose channel was
    // already told to stop.
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices)
        if (voice->soundId == id && !voice->stopped) AudioVoice_Stop(voice.get(), false);
}

void Audio_StopAll(bool immediate) {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices) AudioVoice_Stop(voice.get(), immediate);
}

void Audio_Pause(AudioSoundId id) {
    if (Audio_IsRunning()) KW_LOCAL::ForVoicesOf(id, KW_LOCAL::PauseVoice);
}

void Audio_Resume(AudioSoundId id) {
    if (Audio_IsRunning()) KW_LOCAL::ForVoicesOf(id, KW_LOCAL::ResumeVoice);
}

void Audio_PauseAll() {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices) KW_LOCAL::PauseVoice(voice.get());
}

void Audio_ResumeAll() {
    if (!Audio_IsRunning()) return;
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices) KW_LOCAL::ResumeVoice(voice.get());
}

// A paused voice counts as playing, as it still has a sound to finish. For an Ogg voice the
// `active` flag alone decides.
bool Audio_IsVoicePlaying(const AudioVoice* voice) {
    if (voice == nullptr || !voice->active) return false;
    if (voice->ogg) return true;
    const ALint state = AudioVoice_SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Audio_IsVoicePaused(const AudioVoice* voice) {
    return voice != nullptr && voice->active && AudioVoice_SourceState(voice) == AL_PAUSED;
}

bool Audio_IsPlaying(AudioSoundId id) {
    if (!Audio_IsRunning()) return false;
    bool any = false;
    KW_LOCAL::ForVoicesOf(id, [&](AudioVoice* voice) { any = any || Audio_IsVoicePlaying(voice); });
    return any;
}

bool Audio_IsPaused(AudioSoundId id) {
    if (!Audio_IsRunning()) return false;
    bool any = false;
    KW_LOCAL::ForVoicesOf(id, [&](AudioVoice* voice) { any = any || Audio_IsVoicePaused(voice); });
    return any;
}

bool Audio_Exists(AudioSoundId id) {
    if (Audio_IsOff()) return false;
    if (Audio_IsPlayHandle(id)) return Audio_IsVoicePlaying(Audio_FindVoiceById(id));
    return Audio_Assets().Get(id) != nullptr;
}

const char* Audio_GetName(AudioSoundId id) {
    if (Audio_IsOff()) return "<undefined>";
    if (Audio_IsNewAudio() && Audio_IsPlayHandle(id)) {
        const AudioVoice* voice = Audio_FindVoiceById(id);
        // The handle is swapped for the id of the sound its voice plays, so both kinds share the
        // name lookup below.
        id = voice != nullptr ? voice->soundId : -1;
    }
    const char* name = Audio_GetAssetName(id);
    return name != nullptr ? name : "<undefined>";
}

double Audio_GetLength(AudioSoundId id) {
    if (Audio_IsOff() || !Audio_IsNewAudio()) return -1.0;
    AudioSound* sound = nullptr;
    if (!Audio_IsPlayHandle(id)) {
        sound = Audio_GetSound(id);
    } else if (const AudioVoice* voice = Audio_FindVoiceById(id)) {
        sound = Audio_GetSound(voice->soundId);
    }
    return sound != nullptr ? AudioSound_Length(sound) : -1.0;
}

// Stores the gain even when the voice is not audible, and touches the source only when it is. With
// a fade the source waits for Audio_TickVoices.
void AudioVoice_SetGain(AudioVoice* voice, float gain, int32_t milliseconds) {
    using namespace KW_LOCAL;
    if (voice != nullptr && SetGainOf(voice, gain, milliseconds) && Audible(voice)) ApplySourceGain(voice);
}

void Audio_SetGain(AudioSoundId id, float gain, int32_t milliseconds) {
    using namespace KW_LOCAL;
    if (!Audio_IsRunning()) return;
    if (Audio_IsPlayHandle(id)) {
        AudioVoice_SetGain(Audio_FindVoiceById(id), gain, milliseconds);
        return;
    }
    AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr || !SetGainOf(sound, gain, milliseconds)) return;
    // An immediate change reaches the sound's voices at once. During a fade they follow through
    // Audio_TickVoices, which reads the sound's gain anew each frame.
    for (std::unique_ptr<AudioVoice>& voice : g_Voices)
        if (voice->soundId == id && Audible(voice.get())) ApplySourceGain(voice.get());
}

float Audio_GetGain(AudioSoundId id) {
    return Audio_IsRunning() ? KW_LOCAL::VoiceOrSoundValue(id, 0.0f, &AudioVoice::gain, &AudioSound::gain) : 0.0f;
}

void Audio_SetPitch(AudioSoundId id, float pitch) {
    if (!Audio_IsRunning()) return;
    // OpenAL takes no pitch of 0 or below, so 0 becomes 0.0039, about 1/256.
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
    for (std::unique_ptr<AudioVoice>& voice : KW_LOCAL::g_Voices) {
        if (voice->soundId != id || !KW_LOCAL::Audible(voice.get())) continue;
        const float emitterPitch = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
        // The emitter's pitch multiplies the sound's: 2.0 on an emitter at 0.5 plays at normal
        // speed.
        alSourcef(Audio_VoiceSource(voice.get()), AL_PITCH, pitch * emitterPitch);
    }
}

float Audio_GetPitch(AudioSoundId id) {
    return Audio_IsRunning() ? KW_LOCAL::VoiceOrSoundValue(id, 1.0f, &AudioVoice::pitch, &AudioSound::pitch) : 1.0f;
}

// A handle moves the playing voice. A sound id only sets where later plays begin, and voices
// already playing are not moved.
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
    // A position at or past the end is ignored and the old one kept: 12 seconds for a 10 second
    // sound changes nothing.
    if (seconds < AudioSound_Length(sound)) sound->startOffset = seconds;
}

// Mirrors Audio_SetTrackPos: for a sound id this is the stored start offset, not the position of a
// voice playing it. A play queue answers for its own voice.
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

// 1 is also the answer for a sound id or a handle whose voice has ended.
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
            // The clamp keeps the gain within 0 to 1 even when rounded steps add up to slightly
            // more.
            sound->gain = std::clamp(sound->gain + sound->fadeStep, 0.0f, 1.0f);
            --sound->fadeFrames;
        }
    }
}

// Run after Audio_TickSoundFades, so that the source gains use this frame's sound gains.
void Audio_TickVoices() {
    for (std::unique_ptr<AudioVoice>& slot : KW_LOCAL::g_Voices) {
        AudioVoice* voice = slot.get();
        if (!voice->active) continue;
        if (voice->stopping != 0) {
            ++voice->stopping;
            // The count is 1 after the request and 2 at the next tick, which does the real stop.
            // Other voices are released by it, with the count back at 0. An Ogg voice stays at 2,
            // and the tick after brings it to 3 and so to 0.
            if (voice->stopping > 2) voice->stopping = 0;
            if (voice->stopping == 2) AudioVoice_Stop(voice, true);
            // Skipping the rest keeps a fade still under way from lifting the muted gain.
            continue;
        }
        if (voice->fadeFrames > 0) {
            voice->gain = static_cast<float>(std::clamp(static_cast<double>(voice->gain) + voice->fadeStep, 0.0, 1.0));
            --voice->fadeFrames;
        }
        if (voice->sourceIndex >= 0) KW_LOCAL::ApplySourceGain(voice);
    }
}
