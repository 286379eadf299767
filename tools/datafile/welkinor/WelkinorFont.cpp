/*
 * Renders each of the manifest's characters with FreeType into one sheet, left to right in rows
 * one cell high, and records where it lies and how far it moves the pen. Font_Render starts from a
 * cleared sheet and fills it as it goes, so a failure part-way leaves the glyphs done so far. The
 * library is held by a guard object, which lets every error return at once.
 */
#include "tools/datafile/welkinor/WelkinorFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace kwpack {

namespace {
namespace KW_LOCAL {

// Frees the library (and with it the face) on every way out.
struct FreeTypeLibrary {
  FT_Library library = nullptr;
  ~FreeTypeLibrary() {
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace KW_LOCAL
}  // namespace

bool Font_Render(const ManifestFont& font, const std::string& fontFile, FontSheet* sheet, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  *sheet = FontSheet{};
  sheet->area = Image(kFontAreaWidth, kFontAreaHeight);
  if (font.cellHeight > kFontAreaHeight || font.baseline < 1 || font.baseline > font.cellHeight)
    return fail("the font's cell does not fit its area");

  KW_LOCAL::FreeTypeLibrary ft;
  if (FT_Init_FreeType(&ft.library) != 0) return fail("FreeType did not start");
  FT_Face face = nullptr;
  if (FT_New_Face(ft.library, fontFile.c_str(), 0, &face) != 0) return fail("cannot read the font file " + fontFile);
  // A width of 0 tells FreeType to use the height for both.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.pixelSize)) != 0)
    return fail("the font file has no size " + std::to_string(font.pixelSize));

  int32_t penX = 0, penY = 0;
  for (uint16_t character : font.glyphs) {
    // A character the file has no glyph for (127, a control character) shows the file's
    // missing-glyph box, glyph 0.
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
      return fail("FreeType cannot render character " + std::to_string(character));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0)
      return fail("character " + std::to_string(character) + " did not render in grey levels");
    // A glyph without pixels (the space) still takes one clear column.
    const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(bitmap.width));
    // A glyph may end exactly at the edge: at pen 250 a width of 6 stays, while 10 would reach 260
    // and starts a new row.
    if (penX + width > kFontAreaWidth) {
      penX = 0;
      penY += font.cellHeight;
    }
    // With cells 20 high, six rows end at 120; a seventh would need 140 of the 128 and fails.
    if (penY + font.cellHeight > kFontAreaHeight) return fail("the glyphs do not fit the font's area");

    // bitmap_top counts rows upward from the baseline: baseline 12 and bitmap_top 9 put the first
    // row at 3.
    const int32_t top = font.baseline - slot->bitmap_top;  // the bitmap's first row in the cell
    for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row) {
      const int32_t y = top + row;
      if (y < 0 || y >= font.cellHeight) continue;  // beyond the cell: cut off
      // Rows lie pitch bytes apart, which can differ from the width.
      const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int32_t col = 0; col < static_cast<int32_t>(bitmap.width); ++col) {
        uint8_t* p = sheet->area.At(penX + col, penY + y);
        p[0] = p[1] = p[2] = 255;
        p[3] = src[col];
      }
    }
    kwdata::FontGlyph g;
    g.character = character;
    g.x = static_cast<int16_t>(penX);
    g.y = static_cast<int16_t>(penY);
    g.width = static_cast<int16_t>(width);
    g.height = static_cast<int16_t>(font.cellHeight);
    // The advance is in 64ths of a pixel; adding 32 rounds to the nearest, so 415 gives 6 and 420
    // gives 7.
    g.shift = static_cast<int16_t>((slot->advance.x + 32) >> 6);
    // The gap from the pen to the bitmap's left edge, negative when the glyph reaches back.
    g.offset = static_cast<int16_t>(slot->bitmap_left);
    sheet->glyphs.push_back(g);
    // Leaves one clear column between neighbours.
    penX += width + 1;
  }
  return true;
}

}  // namespace kwpack
