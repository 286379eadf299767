// Welkinor's pictures on texture pages: the sprite strips and background images read from
// PNG files, each sprite frame cropped to its visible pixels and packed with the font's glyph
// area onto shared pages, each background on a page of its own so that it can repeat.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileTypes.h"
#include "tools/datafile/welkinor/WelkinorManifest.h"

namespace kwpack {

// 8-bit RGBA pixels, rows top first.
struct Image {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int32_t w, int32_t h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* At(int32_t x, int32_t y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool Image_ReadPng(const std::string& path, Image* image, std::string* error);
// Copies the w × h rectangle of `from` at (fx, fy) to `to` at (tx, ty); both must hold it.
void Image_Copy(const Image& from, int32_t fx, int32_t fy, int32_t w, int32_t h, Image* to, int32_t tx, int32_t ty);

// Side of the shared pages, and the glyph area of the font on the first of them.
constexpr int32_t kSpritePageSize = 512;
constexpr int32_t kFontAreaWidth = 256;
constexpr int32_t kFontAreaHeight = 128;

struct ArtPages {
  std::vector<Image> pages;                         // in the order of the TXTR chunk
  std::vector<kwdata::TexturePageEntry> entries;    // in the order of the TPAG chunk
  std::vector<std::vector<int32_t>> spriteFrames;   // per sprite, the entry of each frame
  std::vector<std::vector<uint8_t>> spriteMasks;    // per sprite, its one collision mask
  std::vector<int32_t> backgroundEntries;           // per background
  int32_t fontEntry = -1;                           // the font's glyph area
};

// Reads art/<name>.png for every sprite and background of the manifest (a sprite's PNG holds
// its frames side by side) and lays out the pages; `fontArea` (kFontAreaWidth ×
// kFontAreaHeight) goes to the bottom-left corner of the first shared page. Background pages
// come first, smallest first; then the shared pages.
bool Art_BuildPages(const Manifest& manifest, const std::string& artFolder, const Image& fontArea, ArtPages* pages,
                    std::string* error);

}  // namespace kwpack
