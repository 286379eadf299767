// The plays of the audio engine: the checks every play makes (the sound exists, its audio group
// is loaded), then a voice for the sound, at the listener, at a position or on an emitter, or a
// member of a sync group for it.
#pragma once
#include <cstdint>

#include "audio/AudioSound.h"

// The play handle of the new voice. A failed play answers -1 for no audio, an emitter not in
// use, no voice to be had or a voice that did not start, and 0 for a sound that does not exist.
// A sound whose group is not loaded answers -1 from the plain play and 0 from the plays at a
// position and on an emitter.
int32_t Audio_PlaySoundBasic(AudioSoundId id, float priority, bool loop);
int32_t Audio_PlaySoundAt(AudioSoundId id, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority);
int32_t Audio_PlaySound(int32_t emitter, AudioSoundId id, bool loop, float priority);
// The member index; -1 (logged) for no engine, no such group, no sound, a sound that is not
// Ogg, its audio group not loaded, a full group, or a sound whose channel count or rate differs
// from the first member's.
int32_t Audio_PlayInSyncGroup(int32_t group, AudioSoundId sound);
