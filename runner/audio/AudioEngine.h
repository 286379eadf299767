// The audio engine's life cycle: start-up with its pool of OpenAL sources, the per-frame update,
// the channel count and shutdown. The engine calls its parts (voices, emitters, listener, groups,
// buffer sounds and play queues, streams, sync groups, recording, the Ogg player) in the order
// each of these steps takes them; no part calls back into the engine: the switches and the
// source pool they read lie below all of them (AudioSwitches.h, AudioSources.h).
#pragma once
#include <cstdint>

class SoundHardware;

// Starts the engine (only with the new-audio option and audio on): 128 sources, the inverse
// distance model, the listener at the origin looking along +z with +y up. The hardware object
// is kept, nothing else.
void Audio_Init(SoundHardware* hardware);
// Makes the pool of n sources (channel count n) and the Ogg player's channels over it; when
// OpenAL cannot make them all, logs the error and keeps those it made (voices play only on
// sources of the pool).
void Audio_CreateSources(int32_t n);
// Rebuilds the pool with n sources (at least 2); nothing when n is the current count. Every
// voice stops at once and is deleted, so no play handle from before is found afterwards.
void Audio_SetChannelCount(int32_t n);
// The groups' loads and unloads, the listener to OpenAL, the Ogg voices that ended, the
// destroyed streams, the sound fades, the sync groups' gains, the voices' silent stops, fades and
// gains, the emitters' voices, the recorders and the play queues.
void Audio_Tick();
// Stops every voice, ends the Ogg threads, deletes the sources and empties the tables.
void Audio_Quit();
