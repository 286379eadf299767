// Sounds made at run time from raw PCM bytes of a script buffer: a buffer sound is one OpenAL
// buffer made from a range of the bytes (8-bit unsigned or 16-bit signed, mono or stereo); a play
// queue plays buffer sounds one after another on one voice, hands each one it has finished back
// to the script (event 74) and frees it. While a buffer sound exists, the script buffer it came
// from is in use and cannot be deleted.
#pragma once
#include <cstdint>

#include "audio/AudioSound.h"

constexpr int32_t AUDIO_FORMAT_U8 = 1;
constexpr int32_t AUDIO_FORMAT_S16 = 4;

// The new buffer sound's id (100000 upward), or -1 (the reason shown or logged).
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// Stops its voices, releases its script buffer and frees it: 1, or 0 when there is none.
int32_t Audio_FreeBufferSound(AudioSoundId id);
// The new queue's id (200000 upward), or -1.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
// Makes a buffer sound of the range in the queue's format and queues it on the queue's voice
// (made on the first call); the voice's play handle, or -1 (nothing queued).
int32_t Audio_QueueBufferSound(AudioSoundId queue, int32_t buffer, int32_t offset, int32_t length);
// Hands back every queued buffer (event 74 with "queue_shutdown" 1), stops the voice and frees
// the queue: 1, or 0 when there is none.
int32_t Audio_FreePlayQueue(AudioSoundId id);
// Unqueues the buffers the voice's source has finished, frees their buffer sounds and, for a
// queue's voice, reports each (event 74).
void Audio_ProcessQueue(AudioVoice* voice, AudioSoundId queue, bool shutdown);
// The frame's step: every queue's finished buffers.
void Audio_TickPlayQueues();
