/*
 * Reads, patches and grows a FORM file held in memory as a byte vector, with words stored low byte
 * first. Reads and patches check their span before they touch it. ListChunks walks the chunk
 * headers by their stored lengths, and FindChunk searches that list. The FORM length is a separate
 * word at offset 4 that plain patches leave alone, so a size change needs FixFormLength to bring
 * it back in step.
 */
#include "tools/datafile/DataFileBytes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Tests the offset first so that the subtraction cannot wrap; offset + width could overflow for an
// offset near the top of size_t and seem to fit.
bool Fits(const Bytes& file, size_t offset, size_t width) {
  return offset <= file.size() && width <= file.size() - offset;
}

// Does no check of its own: callers first prove that the span fits or make room for it. 0x12345678
// with width 4 is stored as 78 56 34 12.
void Put(Bytes& file, size_t offset, uint32_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace KW_LOCAL
}  // namespace

std::optional<uint32_t> ReadU32(const Bytes& file, size_t offset) {
  if (!KW_LOCAL::Fits(file, offset, 4)) return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(file[offset + i]) << (8 * i);
  return v;
}

std::optional<uint16_t> ReadU16(const Bytes& file, size_t offset) {
  if (!KW_LOCAL::Fits(file, offset, 2)) return std::nullopt;
  return static_cast<uint16_t>(file[offset] | (file[offset + 1] << 8));
}

bool PatchU32(Bytes& file, size_t offset, uint32_t value) {
  if (!KW_LOCAL::Fits(file, offset, 4)) return false;
  KW_LOCAL::Put(file, offset, value, 4);
  return true;
}

bool PatchI32(Bytes& file, size_t offset, int32_t value) {
  return PatchU32(file, offset, static_cast<uint32_t>(value));
}

bool PatchU16(Bytes& file, size_t offset, uint16_t value) {
  if (!KW_LOCAL::Fits(file, offset, 2)) return false;
  KW_LOCAL::Put(file, offset, value, 2);
  return true;
}

bool PatchF32(Bytes& file, size_t offset, float value) {
  uint32_t bits;
  // Copies the bit pattern, since a cast to uint32_t would convert the number: 1.0f must be stored
  // as 0x3F800000, not as 1.
  std::memcpy(&bits, &value, sizeof bits);
  return PatchU32(file, offset, bits);
}

bool PatchU8(Bytes& file, size_t offset, uint8_t value) {
  if (!KW_LOCAL::Fits(file, offset, 1)) return false;
  file[offset] = value;
  return true;
}

std::vector<ChunkSpan> ListChunks(const Bytes& file) {
  std::vector<ChunkSpan> chunks;
  size_t at = 8;
  while (KW_LOCAL::Fits(file, at, 8)) {
    ChunkSpan c;
    c.tag.assign(reinterpret_cast<const char*>(&file[at]), 4);
    c.offset = at;
    c.bodyOffset = at + 8;
    c.length = *ReadU32(file, at + 4);
    if (!KW_LOCAL::Fits(file, c.bodyOffset, c.length)) break;
    chunks.push_back(c);
    // Steps by the stored length with no rounding: a chunk at 8 with length 5 puts the next header
    // at 21. Each step moves at least 8 bytes, so the walk ends even on zero-length chunks.
    at = c.bodyOffset + c.length;
  }
  return chunks;
}

std::optional<ChunkSpan> FindChunk(const Bytes& file, const std::string& tag) {
  for (const ChunkSpan& c : ListChunks(file))
    if (c.tag == tag) return c;
  return std::nullopt;
}

std::optional<uint32_t> FormLength(const Bytes& file) { return ReadU32(file, 4); }

bool SetFormLength(Bytes& file, uint32_t length) { return PatchU32(file, 4, length); }

bool FixFormLength(Bytes& file) {
  if (file.size() < 8 || file.size() - 8 > std::numeric_limits<uint32_t>::max()) return false;
  return SetFormLength(file, static_cast<uint32_t>(file.size() - 8));
}

void Truncate(Bytes& file, size_t size, bool fixFormLength) {
  if (size < file.size()) file.resize(size);
  if (fixFormLength) FixFormLength(file);
}

bool AppendChunk(Bytes& file, const std::string& tag, const Bytes& body) {
  if (tag.size() != 4 || file.size() < 8 || body.size() > std::numeric_limits<uint32_t>::max())
    return false;
  file.insert(file.end(), tag.begin(), tag.end());
  size_t lengthAt = file.size();
  file.resize(file.size() + 4);
  KW_LOCAL::Put(file, lengthAt, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return FixFormLength(file);
}

bool SetChunkLength(Bytes& file, size_t chunkOffset, uint32_t length) {
  // Guards the addition below, which could otherwise wrap to a small offset that passes the bounds
  // check.
  if (chunkOffset > std::numeric_limits<size_t>::max() - 4) return false;
  return PatchU32(file, chunkOffset + 4, length);
}

bool WriteBytesToFile(const std::string& path, const Bytes& file, std::string* error) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Pushes buffered bytes out so that a late write error shows in the stream state tested next.
    // The enclosing block then closes the stream before the rename.
    if (out) out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temp;
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + temp + " to " + path;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace kwdata
