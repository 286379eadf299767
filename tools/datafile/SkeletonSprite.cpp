/*
 * Packs a skeleton sprite into one byte block: five 32-bit numbers, then the scrambled JSON, the
 * scrambled atlas text and the unchanged PNG. The three lengths at the front let a reader find
 * where each part ends.
 */
#include "SkeletonSprite.h"

namespace kwdata {

namespace {
namespace KW_LOCAL {

// Low byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void Put(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace KW_LOCAL
}  // namespace

std::vector<uint8_t> ScrambleSkeletonText(const std::string& text, uint8_t seed) {
  std::vector<uint8_t> out;
  uint8_t key = seed;
  for (char c : text) {
    // Both the sum and the key wrap at 256. With seed 0x37 the next key is 55 * 13 + 7 = 722,
    // which is kept as 0xD2.
    out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + key));
    key = static_cast<uint8_t>(key * 13 + 7);
  }
  return out;
}

std::vector<uint8_t> SkeletonSpriteData(const std::string& json, const std::string& atlas,
                                        const std::vector<uint8_t>& png, int32_t pageWidth, int32_t pageHeight) {
  using namespace KW_LOCAL;
  std::vector<uint8_t> out;
  Put(out, static_cast<uint32_t>(json.size()));
  Put(out, static_cast<uint32_t>(atlas.size()));
  Put(out, static_cast<uint32_t>(png.size()));
  Put(out, static_cast<uint32_t>(pageWidth));
  Put(out, static_cast<uint32_t>(pageHeight));
  const std::vector<uint8_t> j = ScrambleSkeletonText(json, kSkeletonJsonSeed);
  const std::vector<uint8_t> a = ScrambleSkeletonText(atlas, kSkeletonAtlasSeed);
  out.insert(out.end(), j.begin(), j.end());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

}  // namespace kwdata
