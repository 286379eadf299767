// Emitters: script-visible points that sounds play on. Each carries a position, a velocity,
// falloff distances, a gain, a pitch and a listener mask, and lists the voices playing on it so
// that changing the emitter changes them. The table grows by 8 slots; records live until the
// process ends (freeing only clears "in use").
#pragma once
#include <cstdint>
#include <vector>

#include "audio/AudioVector.h"

struct AudioVoice;

class AudioEmitter {
public:
    AudioVector position;
    AudioVector velocity;
    bool inUse = false;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    int32_t listenerMask = 1;
    std::vector<AudioVoice*> voices;  // empty slots are null; a voice that leaves empties its slot

    // Back to the defaults with an empty voice list (the voices leave it).
    void Reset();
    void AddVoice(AudioVoice* voice);
    // Takes every voice off the list.
    void ClearVoices();
};

int32_t Audio_EmitterTableSize();
// The emitter at a valid index (inside the table, slot made), else null.
AudioEmitter* Audio_GetEmitter(int32_t index);
// Empties every emitter's voice list (the emitters stay).
void Audio_ClearEmitterVoices();
// Deletes the emitters (the engine's shutdown): a started engine has none in use.
void Audio_FreeEmitters();
// The frame's step: the voices of every emitter in use follow it; ended voices leave it.
void Audio_TickEmitters();

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_EmitterSetPosition(int32_t index, float x, float y, float z);
void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z);
// Zeros for an invalid index.
AudioVector Audio_EmitterGetPosition(int32_t index);
AudioVector Audio_EmitterGetVelocity(int32_t index);
void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor);
void Audio_EmitterSetGain(int32_t index, float gain);
float Audio_EmitterGetGain(int32_t index);
void Audio_EmitterSetPitch(int32_t index, float pitch);
float Audio_EmitterGetPitch(int32_t index);
void Audio_EmitterSetListenerMask(int32_t index, int32_t mask);
int32_t Audio_EmitterGetListenerMask(int32_t index);
