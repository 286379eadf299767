// The one listener of the audio engine (OpenAL's): its position, velocity and orientation are
// kept here and handed to OpenAL once a frame, its gain (the master gain) at once; the distance
// model; and the listener masks, which are stored and answered back (OpenAL has one listener,
// so no mask changes what is heard).
#pragma once
#include <cstdint>

#include "audio/AudioVector.h"

struct AudioListener {
    AudioVector position;
    AudioVector velocity;
    AudioVector lookAt{0.0f, 0.0f, 1.0f};
    AudioVector up{0.0f, 1.0f, 0.0f};
    float gain = 1.0f;

    // Hands position, velocity and orientation to the current OpenAL context.
    void Apply() const;
};

// Made by the engine's start when there is none; null before.
AudioListener* Audio_Listener();
void Audio_CreateListener();

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z);
void Audio_ListenerSetOrientation(int32_t index, float lookX, float lookY, float lookZ, float upX, float upY, float upZ);
// A new map with the twelve values, or -1.
int32_t Audio_ListenerGetData(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetListenerMask();
void Audio_SetListenerMask(int32_t mask);
// A new map {"name", "mask", "index"} for listener 0, else -1.
int32_t Audio_GetListenerInfo(int32_t index);
int32_t Audio_GetListenerCount();
