/*
 * Finds sound entries through a chunk's list of file offsets, checking each range against the file
 * before a pointer is given out.
 */
#include "audio/AudioChunk.h"

#include "game/DataFile.h"
#include "game/DataFileView.h"

bool AudioChunk_Count(const DataFileView& view, const DataChunk& chunk, uint32_t* count) {
    if (ChunkListCount(view, chunk, count)) return true;
    return DataFile_Fail("the AUDO chunk's list of %u entries runs past its chunk", *count);
}

bool AudioChunk_FindEntry(const DataFileView& view, const DataChunk& chunk, uint32_t index, const uint8_t** entry,
                          uint32_t* bytes) {
    *entry = nullptr;
    *bytes = 0;
    // With the chunk's data at 1000, entry 2 has its offset at 1000 + 4 + 8 = 1012; the 64-bit
    // product cannot wrap.
    const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(index));
    if (offset == 0) return true;
    // The size field must be readable before the bytes after it are checked.
    if (!view.ReadU32(offset, bytes) || !view.Has(static_cast<uint64_t>(offset) + 4, *bytes)) return false;
    *entry = view.base + offset;
    return true;
}

bool AudioChunk_Entry(const DataFileView& view, const DataChunk& chunk, uint32_t index, const uint8_t** entry,
                      uint32_t* bytes) {
    if (AudioChunk_FindEntry(view, chunk, index, entry, bytes)) return true;
    return DataFile_Fail("the AUDO chunk's entry %u lies outside the file", index);
}
