// Recording: the capture devices listed by name, recorders opened on them (16-bit mono at 16000
// samples a second), and once a frame every tenth of a second or more of captured sound handed
// to scripts as a new buffer in event 73. A recorder's slot is the number scripts stop it by.
#pragma once
#include <cstdint>

// Lists the capture devices afresh; their number.
int32_t Audio_EnumerateRecorders();
int32_t Audio_GetRecorderCount();
// A new map {"name", "index", "data_format", "sample_rate", "channels"}, or -1 (logged).
int32_t Audio_GetRecorderInfo(int32_t device);
// The recorder's slot, or -1 (logged).
int32_t Audio_StartRecording(int32_t device);
// 0, or -1 (logged) when the slot is not recording.
int32_t Audio_StopRecording(int32_t slot);
// The frame's step: delivers what every recorder has captured.
void Audio_TickRecorders();
// Stops and closes every recorder (shutdown).
void Audio_FreeRecorders();
