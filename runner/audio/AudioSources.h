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

void AudioSources_SetChannelCount(int32_t n);
// Makes a pool of n sources; when OpenAL cannot make them all, logs the error and keeps those it
// made.
void AudioSources_Make(int32_t n);
// Detaches every source's buffer and deletes the pool.
void AudioSources_Delete();
