/*
 * Keeps a growing table of emitters, whose index is the script's handle, and passes their settings
 * on to the OpenAL sources of their voices. An emitter and its voices point at each other without
 * owning, so detaching has to clear both sides. Position and velocity are stored and sent by the
 * tick, while falloff and pitch are also written to the voices' sources at once. Freeing only
 * marks an emitter as unused; the object stays in the table until Audio_EmitterCreate resets it
 * and gives out its index again.
 */
#include "audio/AudioEmitter.h"

#include <AL/al.h>

#include <memory>

#include "audio/AudioListener.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kTableGrowth = 8;
std::vector<std::unique_ptr<AudioEmitter>> g_Emitters;

void LogIfError() {
    // Reading the error also clears it, so one failure is logged once.
    if (alGetError() != AL_NO_ERROR) g_pMainConsole->Output("Error updating emitter\n");
}

// Used by the setters and does not look at inUse: a freed emitter still takes values, which Reset
// overwrites when the index is given out again.
AudioEmitter* Valid(int32_t index) { return Audio_IsRunning() ? Audio_GetEmitter(index) : nullptr; }

// An emitter whose values a script reads: a freed one answers as a bad index does.
const AudioEmitter* InUse(int32_t index) {
    const AudioEmitter* emitter = Valid(index);
    return emitter != nullptr && emitter->inUse ? emitter : nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void AudioEmitter::Reset() {
    // Comes first, so that voices of the emitter's former use no longer point at it when it is
    // given out again.
    ClearVoices();
    position = AudioVector{};
    velocity = AudioVector{};
    falloffReference = 100.0f;
    falloffMaximum = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    // The mask in force at creation; a later change of the global mask does not reach this
    // emitter.
    listenerMask = Audio_GetListenerMask();
}

void AudioEmitter::AddVoice(AudioVoice* voice) {
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (AudioVoice*& slot : voices) {
        if (slot == voice) return;
        // Empty slots and those of inactive voices are used again, so the list grows only when
        // every slot holds another active voice.
        if (slot == nullptr || !slot->active) {
            // The old voice may belong to another emitter by now, and that link must stay.
            if (slot != nullptr && slot->emitter == this) slot->emitter = nullptr;
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

void AudioEmitter::ClearVoices() {
    for (AudioVoice* voice : voices)
        if (voice != nullptr && voice->emitter == this) voice->emitter = nullptr;
    voices.clear();
}

int32_t Audio_EmitterTableSize() { return static_cast<int32_t>(KW_LOCAL::g_Emitters.size()); }

// Can be null for an index within the table too, since growth leaves slots without an object.
AudioEmitter* Audio_GetEmitter(int32_t index) {
    if (index < 0 || index >= Audio_EmitterTableSize()) return nullptr;
    return KW_LOCAL::g_Emitters[static_cast<size_t>(index)].get();
}

void Audio_ClearEmitterVoices() {
    for (std::unique_ptr<AudioEmitter>& emitter : KW_LOCAL::g_Emitters)
        if (emitter) emitter->ClearVoices();
}

void Audio_FreeEmitters() {
    // Detaches the voices before the emitters are destroyed; otherwise they would keep pointers to
    // freed memory.
    Audio_ClearEmitterVoices();
    KW_LOCAL::g_Emitters.clear();
}

void Audio_TickEmitters() {
    for (std::unique_ptr<AudioEmitter>& emitter : KW_LOCAL::g_Emitters) {
        if (!emitter || !emitter->inUse) continue;
        // Taken by reference so that a finished voice's slot can be emptied in place; the list
        // keeps its size and AddVoice fills the gap.
        for (AudioVoice*& slot : emitter->voices) {
            AudioVoice* voice = slot;
            if (voice == nullptr) continue;
            if (Audio_IsVoicePlaying(voice)) {
                const ALuint source = Audio_VoiceSource(voice);
                alSource3f(source, AL_POSITION, emitter->position.x, emitter->position.y, emitter->position.z);
                alSource3f(source, AL_VELOCITY, emitter->velocity.x, emitter->velocity.y, emitter->velocity.z);
                KW_LOCAL::LogIfError();
                continue;
            }
            // The voice has finished: its state is cleared and both links are cut, so a later
            // change to this emitter does not touch it.
            voice->active = false;
            voice->stopping = 0;
            voice->stopped = false;
            voice->emitter = nullptr;
            slot = nullptr;
        }
    }
}

int32_t Audio_EmitterCreate() {
    using namespace KW_LOCAL;
    if (!Audio_IsRunning()) return -1;
    size_t index = 0;
    for (; index < g_Emitters.size(); ++index) {
        // Slots left empty by an earlier growth get their object only when the search reaches
        // them.
        if (!g_Emitters[index]) g_Emitters[index] = std::make_unique<AudioEmitter>();
        if (!g_Emitters[index]->inUse) break;
    }
    if (index == g_Emitters.size()) {
        // The index stays at the old size, which is the first new slot: a full table of 8 grows to
        // 16 and gives out 8, leaving 9 to 15 empty.
        g_Emitters.resize(g_Emitters.size() + kTableGrowth);
        g_Emitters[index] = std::make_unique<AudioEmitter>();
    }
    AudioEmitter* emitter = g_Emitters[index].get();
    emitter->Reset();
    emitter->inUse = true;
    return static_cast<int32_t>(index);
}

void Audio_EmitterFree(int32_t index) {
    AudioEmitter* emitter = KW_LOCAL::Valid(index);
    if (emitter == nullptr) return;
    // Skips voices that are inactive, already stopping or without a source.
    for (AudioVoice* voice : emitter->voices)
        if (voice != nullptr && voice->active && voice->stopping == 0 && voice->sourceIndex >= 0)
            Audio_StopSound(voice->playHandle);
    // The voice list is left as it is; the tick passes over the emitter from now on, and Reset
    // clears the list on reuse.
    emitter->inUse = false;
}

bool Audio_EmitterExists(int32_t index) { return KW_LOCAL::InUse(index) != nullptr; }

void Audio_EmitterSetPosition(int32_t index, float x, float y, float z) {
    // Only stored: playing voices move at the next Audio_TickEmitters.
    if (AudioEmitter* emitter = KW_LOCAL::Valid(index)) emitter->position = {x, y, z};
}

void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z) {
    if (AudioEmitter* emitter = KW_LOCAL::Valid(index)) emitter->velocity = {x, y, z};
}

AudioVector Audio_EmitterGetPosition(int32_t index) {
    const AudioEmitter* emitter = KW_LOCAL::InUse(index);
    return emitter != nullptr ? emitter->position : AudioVector{};
}

AudioVector Audio_EmitterGetVelocity(int32_t index) {
    const AudioEmitter* emitter = KW_LOCAL::InUse(index);
    return emitter != nullptr ? emitter->velocity : AudioVector{};
}

void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor) {
    AudioEmitter* emitter = KW_LOCAL::Valid(index);
    if (emitter == nullptr) return;
    emitter->falloffReference = reference;
    emitter->falloffMaximum = maximum;
    emitter->falloffFactor = factor;
    // The tick does not send falloff, so voices already playing must get the new values here.
    for (AudioVoice* voice : emitter->voices) {
        if (!Audio_IsVoicePlaying(voice)) continue;
        const ALuint source = Audio_VoiceSource(voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        KW_LOCAL::LogIfError();
    }
}

void Audio_EmitterSetGain(int32_t index, float gain) {
    AudioEmitter* emitter = KW_LOCAL::Valid(index);
    // Negative gains are ignored, and so is NaN, for which the comparison is false.
    if (emitter != nullptr && gain >= 0.0f) emitter->gain = gain;
}

float Audio_EmitterGetGain(int32_t index) {
    const AudioEmitter* emitter = KW_LOCAL::InUse(index);
    return emitter != nullptr ? emitter->gain : 0.0f;
}

void Audio_EmitterSetPitch(int32_t index, float pitch) {
    AudioEmitter* emitter = KW_LOCAL::Valid(index);
    // Written as a negation so that NaN is refused too; pitch < 0 would let it through.
    if (emitter == nullptr || !(pitch >= 0.0f)) return;
    emitter->pitch = pitch;
    for (AudioVoice* voice : emitter->voices) {
        if (voice == nullptr || !voice->active || voice->stopping != 0 || voice->sourceIndex < 0) continue;
        const AudioSound* sound = Audio_GetSound(voice->soundId);
        // The sound's own pitch is kept as a factor: 1.5 on the sound and 2 on the emitter give
        // 1.5 * 2 = 3.
        if (sound != nullptr) alSourcef(Audio_VoiceSource(voice), AL_PITCH, sound->pitch * pitch);
    }
}

float Audio_EmitterGetPitch(int32_t index) {
    const AudioEmitter* emitter = KW_LOCAL::InUse(index);
    // A bad or freed index answers 1, which changes nothing as a factor, whereas the gain getter
    // answers 0.
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

void Audio_EmitterSetListenerMask(int32_t index, int32_t mask) {
    // AddVoice copies the mask to a voice as it joins, so this call does not alter the voices
    // already attached.
    if (AudioEmitter* emitter = KW_LOCAL::Valid(index)) emitter->listenerMask = mask;
}

int32_t Audio_EmitterGetListenerMask(int32_t index) {
    const AudioEmitter* emitter = KW_LOCAL::InUse(index);
    return emitter != nullptr ? emitter->listenerMask : 1;
}
