// The editor's font: its glyphs rendered with FreeType from a font file into the glyph area
// of a texture page, white with the glyph's coverage as alpha, each in a cell of the font's
// cell height with the baseline on the same row.
#pragma once
#include <string>
#include <vector>

#include "tools/datafile/DataFileTypes.h"
#include "tools/datafile/welkinor/WelkinorArt.h"
#include "tools/datafile/welkinor/WelkinorManifest.h"

namespace kwpack {

struct FontSheet {
  Image area;                            // kFontAreaWidth × kFontAreaHeight
  std::vector<kwdata::FontGlyph> glyphs;  // ascending; x and y inside the area
};

// Renders the manifest's glyphs from `fontFile`; a character the file lacks gets the file's
// missing-glyph box. False with a reason when the file cannot be read or rendered, or the
// glyphs do not fit the area.
bool Font_Render(const ManifestFont& font, const std::string& fontFile, FontSheet* sheet, std::string* error);

}  // namespace kwpack
