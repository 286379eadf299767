// The AUDO chunk as both sound systems read it: a 32-bit count, then that many 32-bit offsets,
// each of an entry holding a 32-bit byte count and the bytes of a sound file (0: no entry).
#pragma once
#include <cstdint>

struct DataChunk;
struct DataFileView;

// The list's count; false (load error given) when the chunk cannot hold the list.
bool AudioChunk_Count(const DataFileView& view, const DataChunk& chunk, uint32_t* count);
// Entry `index` (below the count) without reporting: false when it lies outside the file.
bool AudioChunk_FindEntry(const DataFileView& view, const DataChunk& chunk, uint32_t index, const uint8_t** entry,
                          uint32_t* bytes);
// Entry `index` (below the count): null for an offset of 0; false (load error given) when the
// entry lies outside the file. `bytes` gets the entry's byte count.
bool AudioChunk_Entry(const DataFileView& view, const DataChunk& chunk, uint32_t index, const uint8_t** entry,
                      uint32_t* bytes);
