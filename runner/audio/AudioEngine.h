// The audio engine's life cycle: start-up with its pool of OpenAL sources, the per-frame update,
// the channel count and shutdown; and the two switches every operation of both sound systems
// tests first: audio off (-noaudio, or no output device) and the new-audio option (the engine in
// use instead of the legacy sound system).
#pragma once
#include <cstdint>

class SoundHardware;

bool Audio_IsOff();
void Audio_SetOff(bool off);
// The new-audio option of the data file; Audio_Init clears it when audio is off.
bool Audio_IsNewAudio();
// The engine has started and audio is on: the voices, emitters and listener can be used.
bool Audio_IsRunning();

// Starts the engine (only with the new-audio option and audio on): 128 sources, the inverse
// distance model, the listener at the origin looking along +z with +y up. The hardware object
// is kept, nothing else.
void Audio_Init(SoundHardware* hardware);
// Makes the pool of n sources (channel count n); when OpenAL cannot make them all, logs the
// error and keeps those it made (voices play only on sources of the pool).
void Audio_CreateSources(int32_t n);
// Rebuilds the pool with n sources (at least 2); nothing when n is the current count. Every
// voice stops at once and is deleted, so no play handle from before is found afterwards.
void Audio_SetChannelCount(int32_t n);
// The listener to OpenAL, the sound fades, the voices' silent stops, fades and gains, and the
// emitters' voices.
void Audio_Tick();
// Stops every voice, deletes the sources and empties the tables.
void Audio_Quit();

int32_t Audio_SourceCount();
int32_t Audio_ChannelCount();
// The OpenAL name of source i of the pool, 0 when there is none.
uint32_t Audio_Source(int32_t index);

// Logs a pending OpenAL error with the context text (none: without it).
void Audio_CheckALError(const char* context);
