/*
 * Reads the PNG strips and backgrounds that a manifest names, lays them out on pages, and records
 * for each picture an entry saying where its pixels went and where they sit in the uncropped
 * picture. Art_BuildPages drives the work: backgrounds become pages first, then the frames are
 * cropped, sorted by height and given room by PageSpace, and the font's entry closes the list.
 * Frames are placed in one order and numbered in another, so their entries wait in a side table
 * until all are placed. A failure returns false with a reason and can leave the output partly
 * filled.
 */
#include "tools/datafile/welkinor/WelkinorArt.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace kwpack {

namespace {
namespace KW_LOCAL {

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// Free rectangles of a page; a placed piece leaves the part to its right and the part below
// it free. Pieces keep one clear pixel to their right and below, so that filtered drawing
// never picks up a neighbour.
class PageSpace {
 public:
  // The rectangles must not overlap: Place cuts up each one by itself and would otherwise hand out
  // the same pixels twice.
  explicit PageSpace(std::vector<Rect> free) : free_(std::move(free)) {}

  // Takes the free rectangle whose tighter side leaves the least over, the earliest one on a tie.
  // For a 10 x 10 piece, free rectangles of 12 x 50 and 15 x 11 score 2 and 1, so the second is
  // used. When nothing fits, x and y stay as they were.
  bool Place(int32_t w, int32_t h, int32_t* x, int32_t* y) {
    const int32_t pw = w + 1, ph = h + 1;
    int best = -1;
    int32_t bestWaste = INT32_MAX;
    for (size_t i = 0; i < free_.size(); ++i) {
      const Rect& r = free_[i];
      // The clear pixel is not asked for here, so a piece as wide as the whole page can still be
      // placed.
      if (r.w < w || r.h < h) continue;
      const int32_t waste = std::min(r.w - w, r.h - h);
      if (waste < bestWaste) {
        bestWaste = waste;
        best = static_cast<int>(i);
      }
    }
    if (best < 0) return false;
    // A copy, because the erase on the next line moves later rectangles into this slot.
    const Rect r = free_[static_cast<size_t>(best)];
    free_.erase(free_.begin() + best);
    *x = r.x;
    *y = r.y;
    // A 10 x 10 piece in a 100 x 50 rectangle at (0, 0) leaves 89 x 11 at (11, 0) and 100 x 39 at
    // (0, 11); the two parts never overlap.
    if (r.w > pw) free_.push_back(Rect{r.x + pw, r.y, r.w - pw, std::min(ph, r.h)});
    if (r.h > ph) free_.push_back(Rect{r.x, r.y + ph, r.w, r.h - ph});
    return true;
  }

 private:
  std::vector<Rect> free_;
};

// The rectangle of a frame's visible pixels (alpha above 0); a frame without any is kept as
// its top-left pixel.
Rect VisibleBounds(const Image& strip, int32_t x0, int32_t w, int32_t h) {
  // The bounds start inside out, so the first visible pixel sets all four, and right is still -1
  // if there was none. They count from the frame's own left edge, not the strip's.
  int32_t left = w, top = h, right = -1, bottom = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (strip.At(x0 + x, y)[3] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return Rect{0, 0, 1, 1};
  // Both ends are inclusive, hence the 1: visible columns 3 to 7 give x 3 and width 5.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The sizes and positions fit 16 bits because Image_ReadPng refuses sides above 16384 and shared
// pages are 512 wide.
kwdata::TexturePageEntry Entry(int32_t page, int32_t x, int32_t y, const Rect& crop, int32_t fullW, int32_t fullH) {
  kwdata::TexturePageEntry e;
  e.sourceX = static_cast<int16_t>(x);
  e.sourceY = static_cast<int16_t>(y);
  e.sourceWidth = static_cast<int16_t>(crop.w);
  e.sourceHeight = static_cast<int16_t>(crop.h);
  // Where the crop lies in the full frame; without it a cropped frame could not be drawn at its
  // proper place.
  e.offsetX = static_cast<int16_t>(crop.x);
  e.offsetY = static_cast<int16_t>(crop.y);
  e.cropWidth = static_cast<int16_t>(crop.w);
  e.cropHeight = static_cast<int16_t>(crop.h);
  e.fullWidth = static_cast<int16_t>(fullW);
  e.fullHeight = static_cast<int16_t>(fullH);
  e.page = static_cast<int16_t>(page);
  return e;
}

// A frame waiting for its place; the crop is relative to the frame.
struct Piece {
  int32_t sprite = 0, frame = 0;
  Rect crop;
};

}  // namespace KW_LOCAL
}  // namespace

// Uses libpng's simplified reader: the first call reads the header, the second converts the pixels
// to the format set in between. The caller's image is replaced only on success.
bool Image_ReadPng(const std::string& path, Image* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  // libpng rejects a png_image with another version number, and expects the other fields to be
  // zero.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    if (error) *error = path + ": " + png.message;
    return false;
  }
  // Grey, palette and alpha-less files are all converted to the four bytes a pixel that Image
  // holds.
  png.format = PNG_FORMAT_RGBA;
  // Checked before the pixels are allocated; at the limit they take 1 GiB.
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    // The first call left a reader allocated, which must be released when the second call is not
    // reached.
    png_image_free(&png);
    if (error) *error = path + ": unusable image size";
    return false;
  }
  Image out(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height));
  // A row stride of 0 means rows without padding, which is how Image stores them.
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    if (error) *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  *image = std::move(out);
  return true;
}

// Goes row by row because the two images can have different widths.
void Image_Copy(const Image& from, int32_t fx, int32_t fy, int32_t w, int32_t h, Image* to, int32_t tx, int32_t ty) {
  for (int32_t y = 0; y < h; ++y) std::memcpy(to->At(tx, ty + y), from.At(fx, fy + y), static_cast<size_t>(w) * 4);
}

// Entries are numbered backgrounds first, then frames by sprite, then the font. With 2 backgrounds
// and sprites of 3 and 1 frames, entries 0 and 1 are backgrounds, 2 to 5 frames and 6 the font.
bool Art_BuildPages(const Manifest& manifest, const std::string& artFolder, const Image& fontArea, ArtPages* out,
                    std::string* error) {
  using namespace KW_LOCAL;
  *out = ArtPages{};
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (fontArea.width != kFontAreaWidth || fontArea.height != kFontAreaHeight)
    return fail("the font's glyph area must be 256 x 128");

  // Backgrounds: one page each, the smaller ones first.
  std::vector<size_t> order(manifest.backgrounds.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const ManifestBackground &l = manifest.backgrounds[a], &r = manifest.backgrounds[b];
    // Compared by area in 64 bits, since the product of two manifest sizes can exceed 32.
    return static_cast<int64_t>(l.width) * l.height < static_cast<int64_t>(r.width) * r.height;
  });
  out->backgroundEntries.assign(manifest.backgrounds.size(), -1);
  for (size_t index : order) {
    const ManifestBackground& b = manifest.backgrounds[index];
    Image image;
    if (!Image_ReadPng(artFolder + "/" + b.name + ".png", &image, error)) return false;
    if (image.width != b.width || image.height != b.height)
      return fail("background " + b.name + " must be " + std::to_string(b.width) + " x " + std::to_string(b.height));
    // Indexed by manifest position though entries follow size: backgrounds of 64 x 64 and 32 x 32
    // get entries 1 and 0.
    out->backgroundEntries[index] = static_cast<int32_t>(out->entries.size());
    // Must come before the page is pushed, because the current page count is the number that page
    // will have.
    out->entries.push_back(
        Entry(static_cast<int32_t>(out->pages.size()), 0, 0, Rect{0, 0, b.width, b.height}, b.width, b.height));
    out->pages.push_back(std::move(image));
  }

  // Sprites: read every strip, crop every frame, and make its mask.
  std::vector<Image> strips(manifest.sprites.size());
  std::vector<Piece> pieces;
  out->spriteFrames.resize(manifest.sprites.size());
  out->spriteMasks.resize(manifest.sprites.size());
  for (size_t s = 0; s < manifest.sprites.size(); ++s) {
    const ManifestSprite& sprite = manifest.sprites[s];
    if (!Image_ReadPng(artFolder + "/" + sprite.name + ".png", &strips[s], error)) return false;
    const Image& strip = strips[s];
    if (strip.width != sprite.width * sprite.frames || strip.height != sprite.height)
      return fail("sprite " + sprite.name + " must be " + std::to_string(sprite.frames) + " frames of " +
                  std::to_string(sprite.width) + " x " + std::to_string(sprite.height));
    // One mask serves all frames of the sprite: a pixel is 1 if it is visible in at least one of
    // them.
    std::vector<uint8_t>& mask = out->spriteMasks[s];
    mask.assign(static_cast<size_t>(sprite.width) * sprite.height, 0);
    for (int32_t f = 0; f < sprite.frames; ++f) {
      pieces.push_back(Piece{static_cast<int32_t>(s), f, VisibleBounds(strip, f * sprite.width, sprite.width, sprite.height)});
      for (int32_t y = 0; y < sprite.height; ++y)
        for (int32_t x = 0; x < sprite.width; ++x)
          if (strip.At(f * sprite.width + x, y)[3] != 0) mask[static_cast<size_t>(y) * sprite.width + x] = 1;
    }
    out->spriteFrames[s].assign(static_cast<size_t>(sprite.frames), -1);
  }
  // Tallest first, because the room left beside a piece is at most one pixel taller than the
  // piece; later pieces are no taller and can use it.
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
    return a.crop.h != b.crop.h ? a.crop.h > b.crop.h : a.crop.w > b.crop.w;
  });

  // The shared pages: the font's area in the bottom-left corner of the first one.
  const int32_t size = kSpritePageSize;
  // spaces and pageNumbers run in step: spaces[i] is the free room on page pageNumbers[i], whose
  // number also counts the backgrounds.
  std::vector<PageSpace> spaces;
  std::vector<int32_t> pageNumbers;
  auto newPage = [&](bool withFont) {
    pageNumbers.push_back(static_cast<int32_t>(out->pages.size()));
    out->pages.emplace_back(size, size);
    if (withFont) {
      const int32_t fy = size - kFontAreaHeight;
      // The font takes columns 0 to 255 of rows 384 to 511, which leaves 512 x 384 above it and
      // 256 x 128 to its right.
      spaces.emplace_back(std::vector<Rect>{{0, 0, size, fy}, {kFontAreaWidth, fy, size - kFontAreaWidth, kFontAreaHeight}});
    } else {
      spaces.emplace_back(std::vector<Rect>{{0, 0, size, size}});
    }
  };
  newPage(true);
  Image_Copy(fontArea, 0, 0, kFontAreaWidth, kFontAreaHeight, &out->pages[static_cast<size_t>(pageNumbers[0])], 0,
             size - kFontAreaHeight);

  // Entries of the frames as placed, then listed in sprite and frame order.
  std::vector<std::vector<kwdata::TexturePageEntry>> placed(manifest.sprites.size());
  for (size_t s = 0; s < manifest.sprites.size(); ++s) placed[s].resize(static_cast<size_t>(manifest.sprites[s].frames));
  for (const Piece& piece : pieces) {
    const ManifestSprite& sprite = manifest.sprites[static_cast<size_t>(piece.sprite)];
    // The loop below relies on this check: a piece that fits an empty page is placed on a new one
    // at the latest.
    if (piece.crop.w > size || piece.crop.h > size) return fail("sprite " + sprite.name + " is larger than a page");
    int32_t x = 0, y = 0;
    size_t page = 0;
    // Each piece tries the pages from the first on, so small late pieces fill gaps in earlier
    // pages.
    while (!spaces[page].Place(piece.crop.w, piece.crop.h, &x, &y)) {
      if (++page == spaces.size()) newPage(false);
    }
    Image_Copy(strips[static_cast<size_t>(piece.sprite)], piece.frame * sprite.width + piece.crop.x, piece.crop.y,
               piece.crop.w, piece.crop.h, &out->pages[static_cast<size_t>(pageNumbers[page])], x, y);
    placed[static_cast<size_t>(piece.sprite)][static_cast<size_t>(piece.frame)] =
        Entry(pageNumbers[page], x, y, piece.crop, sprite.width, sprite.height);
  }
  for (size_t s = 0; s < placed.size(); ++s)
    for (size_t f = 0; f < placed[s].size(); ++f) {
      out->spriteFrames[s][f] = static_cast<int32_t>(out->entries.size());
      out->entries.push_back(placed[s][f]);
    }
  out->fontEntry = static_cast<int32_t>(out->entries.size());
  out->entries.push_back(Entry(pageNumbers[0], 0, size - kFontAreaHeight,
                               Rect{0, 0, kFontAreaWidth, kFontAreaHeight}, kFontAreaWidth, kFontAreaHeight));
  return true;
}

}  // namespace kwpack
