// Sound time in frames of the current room's speed: the fades of both sound systems run whole
// frames, and the output device mixes one frame's sound per tick.
#pragma once
#include <cstdint>

// The current room's speed (30 without a room).
int32_t Sound_RoomSpeed();
// Frames a fade of `milliseconds` takes: milliseconds / (1000 / room speed, at least 1), at
// least one.
int32_t Sound_FadeFrames(int32_t milliseconds);
