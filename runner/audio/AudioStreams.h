// Streams: sounds made at run time that play an Ogg Vorbis file of the save or bundle area
// through the stream threads, without loading it first.
#pragma once
#include <cstdint>

#include "audio/AudioSound.h"

// The new stream's id (300000 upward), or -1 when the file is in neither area.
int32_t Audio_CreateStream(const char* name);
// Stops its voices and frees it: 1, or -1 for an id that names no stream. A voice still decoding
// it keeps the record (found by no id) until the voice has ended.
int32_t Audio_DestroyStream(AudioSoundId id);
// The frame's step: frees destroyed streams whose last voice has ended.
void Audio_FreeDestroyedStreams();
