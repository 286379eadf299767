/*
 * Appends values lowest byte first by shifting, so the output does not depend on the host's byte
 * order. References are queued with their position while a zero word holds their place.
 */
#include "tools/datafile/ByteSink.h"

#include <cstring>

namespace kwdata {

void ByteSink::U16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteSink::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteSink::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteSink::F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void ByteSink::Raw(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (size != 0) bytes_.insert(bytes_.end(), p, p + size);
}

// `alignment` must not be zero, as it divides the size.
void ByteSink::Align(size_t alignment) {
  while (bytes_.size() % alignment != 0) bytes_.push_back(0);
}

size_t ByteSink::ReserveU32() {
  size_t at = bytes_.size();
  U32(0);
  return at;
}

// The four bytes must already exist, as after ReserveU32: indexing does not grow the vector.
void ByteSink::PatchU32(size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ByteSink::ReadU32(size_t at) const {
  return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes_[at + 2]) << 16) | (static_cast<uint32_t>(bytes_[at + 3]) << 24);
}

void ByteSink::Ref(RefKind kind, uint32_t index) {
  // Recorded before the placeholder is appended, so `at` is the word's first byte.
  pending_.push_back(PendingRef{bytes_.size(), kind, index});
  U32(0);
}

void ByteSink::Truncate(size_t size) {
  if (size < bytes_.size()) bytes_.resize(size);
  // A reference stays only if its whole word fits: with size 10, one at 6 stays, one at 7 goes.
  std::erase_if(pending_, [size](const PendingRef& r) { return r.at + 4 > size; });
}

}  // namespace kwdata
