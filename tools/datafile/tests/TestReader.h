// A small reader of data files written for the tests, independent of the
// writer's own code: it knows only the container rules (FORM, chunks,
// little-endian words, texts with their length 4 bytes before the reference).
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace kwdata_test {

struct ReadChunk {
  std::string tag;
  uint32_t offset;
  uint32_t body;
  uint32_t length;
};

class TestReader {
 public:
  explicit TestReader(const std::vector<uint8_t>& bytes) : b_(bytes) {
    if (b_.size() < 8) return;
    for (uint32_t at = 8; at + 8 <= b_.size();) {
      ReadChunk c{std::string(reinterpret_cast<const char*>(&b_[at]), 4), at, at + 8, U32(at + 4)};
      chunks_.push_back(c);
      at = c.body + c.length;
    }
  }

  const std::vector<ReadChunk>& Chunks() const { return chunks_; }
  std::vector<std::string> Tags() const {
    std::vector<std::string> tags;
    for (const ReadChunk& c : chunks_) tags.push_back(c.tag);
    return tags;
  }
  // Body offset of the chunk; fails the test when it is absent.
  uint32_t Body(const std::string& tag) const {
    for (const ReadChunk& c : chunks_)
      if (c.tag == tag) return c.body;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
  }
  uint32_t Length(const std::string& tag) const {
    for (const ReadChunk& c : chunks_)
      if (c.tag == tag) return c.length;
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
  }

  bool Has(uint32_t at, uint32_t width) const { return at <= b_.size() && width <= b_.size() - at; }
  uint32_t U32(uint32_t at) const {
    if (!Has(at, 4)) {
      ADD_FAILURE() << "read of 4 bytes at " << at << " beyond " << b_.size();
      return 0;
    }
    return uint32_t(b_[at]) | uint32_t(b_[at + 1]) << 8 | uint32_t(b_[at + 2]) << 16 | uint32_t(b_[at + 3]) << 24;
  }
  int32_t I32(uint32_t at) const { return static_cast<int32_t>(U32(at)); }
  uint16_t U16(uint32_t at) const {
    if (!Has(at, 2)) {
      ADD_FAILURE() << "read of 2 bytes at " << at;
      return 0;
    }
    return static_cast<uint16_t>(b_[at] | b_[at + 1] << 8);
  }
  int16_t I16(uint32_t at) const { return static_cast<int16_t>(U16(at)); }
  uint8_t U8(uint32_t at) const { return Has(at, 1) ? b_[at] : 0; }
  float F32(uint32_t at) const {
    uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  uint64_t U64(uint32_t at) const { return uint64_t(U32(at)) | uint64_t(U32(at + 4)) << 32; }

  // The text a reference points at: its length word sits 4 bytes before it
  // and a 0 byte follows it.
  std::string Text(uint32_t ref) const {
    if (ref < 4 || !Has(ref - 4, 4)) {
      ADD_FAILURE() << "text reference " << ref << " outside the file";
      return "<bad>";
    }
    uint32_t length = U32(ref - 4);
    if (!Has(ref, length + 1)) {
      ADD_FAILURE() << "text at " << ref << " runs past the end";
      return "<bad>";
    }
    EXPECT_EQ(b_[ref + length], 0) << "text at " << ref << " not terminated";
    return std::string(reinterpret_cast<const char*>(&b_[ref]), length);
  }
  std::string TextAt(uint32_t refAt) const { return Text(U32(refAt)); }

  // A list: count at `at`, then the offsets.
  std::vector<uint32_t> List(uint32_t at) const {
    std::vector<uint32_t> out;
    uint32_t n = U32(at);
    if (!Has(at + 4, 4 * n)) {
      ADD_FAILURE() << "list at " << at << " of " << n << " entries runs past the end";
      return out;
    }
    for (uint32_t i = 0; i < n; ++i) out.push_back(U32(at + 4 + 4 * i));
    return out;
  }

  // True when [at, at + size) lies inside the body of `tag`.
  bool Inside(const std::string& tag, uint32_t at, uint32_t size) const {
    for (const ReadChunk& c : chunks_)
      if (c.tag == tag) return at >= c.body && at + size <= c.body + c.length;
    return false;
  }

  size_t Size() const { return b_.size(); }
  const std::vector<uint8_t>& Bytes() const { return b_; }

 private:
  const std::vector<uint8_t>& b_;
  std::vector<ReadChunk> chunks_;
};

// Builds the file or fails the test.
inline std::vector<uint8_t> BuildOrFail(const kwdata::DataFileWriter& w, kwdata::DataFileLayout* layout = nullptr) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(w.Build(out, &error, layout)) << error;
  return out;
}

}  // namespace kwdata_test
