// Reading an Ogg sound whole on the main thread: its stream information, and decompress-on-load
// decoding into one OpenAL buffer.
#pragma once
#include <cstdint>

struct AudioSound;

// Keeps the full path of a streamed sound's file in the bundle area when that file exists.
void OggDecode_ResolvePath(AudioSound* sound);
// Sets the sound's length, sample rate, channels and total samples (nothing when the stream
// does not open).
void OggDecode_ReadInfo(AudioSound* sound);
// Decodes the whole compressed sound into a new OpenAL buffer as 16-bit mono or stereo; 0 when
// it does not decode.
uint32_t DecompressOgg(AudioSound* sound);
