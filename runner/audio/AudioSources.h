// The engine's pool of OpenAL sources, voice i playing on source i, and its channel count, the
// most voices that may exist. The engine's life cycle makes and deletes the pool; the voices, the
// Ogg player and the sync groups play on it.
#pragma once
#include <cstdint>

// The channel count before the engine starts (and again after it stopped): the start makes one
// source more.
constexpr int32_t AUDIO_CHANNELS_BEFORE_START = 127;

int32_t Audio_SourceCount();
int32_t Audio_ChannelCount();
// The OpenAL name of source i of the pool, 0 when there is none.
uint32_t Audio_Source(int32_t index);

// Gives an OpenAL source its gain. OpenAL refuses a gain below 0 (the source would keep the gain
// it had, even one left from an earlier sound, and an error would wait for the next check), so a
// gain below 0, or not a number, is handed over as 0: the source is silent.
void Audio_SetSourceGain(uint32_t source, float gain);
// The gain a factor of a source's gain stands for: 0 below 0 (and for not a number), so that a
// product of two negative factors stays silent rather than loud.
inline float Audio_HeardGain(float gain) { return gain >= 0.0f ? gain : 0.0f; }

void AudioSources_SetChannelCount(int32_t n);
// Makes a pool of n sources; when OpenAL cannot make them all, logs the error and keeps those it
// made.
void AudioSources_Make(int32_t n);
// Detaches every source's buffer and deletes the pool.
void AudioSources_Delete();
