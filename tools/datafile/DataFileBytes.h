// Low-level operations on a written data file, for building damaged or
// unusual files in tests: read and patch words, find chunks, append chunks,
// cut the file short and set the FORM length. Every access is bounds-checked;
// an offset outside the file answers false (or nothing) and changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kwdata {

using Bytes = std::vector<uint8_t>;

std::optional<uint32_t> ReadU32(const Bytes& file, size_t offset);
std::optional<uint16_t> ReadU16(const Bytes& file, size_t offset);
bool PatchU32(Bytes& file, size_t offset, uint32_t value);
bool PatchI32(Bytes& file, size_t offset, int32_t value);
bool PatchU16(Bytes& file, size_t offset, uint16_t value);
bool PatchF32(Bytes& file, size_t offset, float value);
bool PatchU8(Bytes& file, size_t offset, uint8_t value);

// A chunk found by walking the file from offset 8.
struct ChunkSpan {
  std::string tag;
  size_t offset = 0;      // of the tag
  size_t bodyOffset = 0;  // offset + 8
  uint32_t length = 0;    // as stored
};

// Walks the chunks from offset 8 to the end of the file, stopping at the
// first chunk header or body that does not fit.
std::vector<ChunkSpan> ListChunks(const Bytes& file);
std::optional<ChunkSpan> FindChunk(const Bytes& file, const std::string& tag);

// FORM length: the stored value, setting it to anything, and making it the
// file size − 8 again.
std::optional<uint32_t> FormLength(const Bytes& file);
bool SetFormLength(Bytes& file, uint32_t length);
bool FixFormLength(Bytes& file);

// Cuts the file to `size` bytes (no effect when it is not longer); the FORM
// length is left as it was unless `fixFormLength` is set.
void Truncate(Bytes& file, size_t size, bool fixFormLength = false);

// Appends a chunk (tag of four characters) and fixes the FORM length.
bool AppendChunk(Bytes& file, const std::string& tag, const Bytes& body);
// Sets the stored body length of the chunk at `chunkOffset`.
bool SetChunkLength(Bytes& file, size_t chunkOffset, uint32_t length);

// Writes the file through a temporary name that is renamed over `path`.
bool WriteBytesToFile(const std::string& path, const Bytes& file, std::string* error = nullptr);

}  // namespace kwdata
