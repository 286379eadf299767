// The data of a skeleton sprite's SPRT record (kind 2): the lengths of the skeleton JSON and the
// atlas text, the size of the atlas page's PNG and the page's width and height, then the two
// texts, scrambled as the runner expects, and the PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kwdata {

constexpr uint32_t kSpriteKindSkeleton = 2;

std::vector<uint8_t> SkeletonSpriteData(const std::string& json, const std::string& atlas,
                                        const std::vector<uint8_t>& png, int32_t pageWidth, int32_t pageHeight);

// The scramble of the stored texts: each byte has a running key added, the key starting at the
// text's seed and stepping key × 13 + 7 after every byte.
constexpr uint8_t kSkeletonJsonSeed = 0x37;
constexpr uint8_t kSkeletonAtlasSeed = 0x5B;
std::vector<uint8_t> ScrambleSkeletonText(const std::string& text, uint8_t seed);

}  // namespace kwdata
