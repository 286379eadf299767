// Little-endian byte assembly for the data-file writer: appends words, patches
// them later, and keeps references whose targets are only placed further on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kwdata {

// What a pending reference points at once the file is laid out.
enum class RefKind : uint8_t {
  Text,       // first character of a string of the string table
  PageEntry,  // a texture-page entry of the TPAG chunk
};

struct PendingRef {
  size_t at;      // where the 32-bit offset is to be written
  RefKind kind;
  uint32_t index; // string id or texture-page entry index
};

class ByteSink {
 public:
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void F32(float v);
  void Raw(const void* data, size_t size);
  void Tag(const char tag[4]) { Raw(tag, 4); }
  void Zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  // Pads with zero bytes until the size is a multiple of `alignment`.
  void Align(size_t alignment);

  // Reserves a u32 and returns its position, for a later PatchU32.
  size_t ReserveU32();
  void PatchU32(size_t at, uint32_t v);
  uint32_t ReadU32(size_t at) const;

  // The current end as a file offset; the caller checks the 32-bit range.
  uint32_t Here() const { return static_cast<uint32_t>(bytes_.size()); }

  // Writes a placeholder word whose value is settled when the targets are placed.
  void Ref(RefKind kind, uint32_t index);
  const std::vector<PendingRef>& Pending() const { return pending_; }
  // Cuts the bytes back to `size`, forgetting references written beyond it.
  void Truncate(size_t size);

 private:
  std::vector<uint8_t> bytes_;
  std::vector<PendingRef> pending_;
};

}  // namespace kwdata
