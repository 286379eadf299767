// Font-file fonts: the whole file read from the save or bundle area, opened with FreeType,
// one glyph record per character of its Unicode map (16-bit characters only), and the glyph
// atlas their images are rendered into when text first needs them.
#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "graphics/Font.h"
#include "graphics/FontMetrics.h"
#include "graphics/GRTexture.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

FT_Library s_Library = nullptr;

// The characters of the face's map that a glyph record can hold.
int32_t CountMappedCharacters(FT_Face face) {
    int32_t count = 0;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        if (c <= 0xFFFF) ++count;
    return count;
}

FontGlyph* NewGlyph(uint16_t character) {
    auto* glyph = static_cast<FontGlyph*>(MEM_ALLOC(sizeof(FontGlyph)));
    glyph->character = character;
    return glyph;
}

}  // namespace KW_LOCAL
}  // namespace

void Font_InitFreeType() {
    using namespace KW_LOCAL;
    if (s_Library != nullptr) return;
    const FT_Error error = FT_Init_FreeType(&s_Library);
    if (error != 0) {
        LOG("Error while initialising FreeType %d\n", error);
        s_Library = nullptr;
    }
}

FT_LibraryRec_* Font_FreeTypeLibrary() { return KW_LOCAL::s_Library; }

void CFontKW::InitFromFile(const char* name, int32_t size, bool bold, bool italic, int32_t first, int32_t last) {
    Reset();
    m_Name = String_Duplicate(name != nullptr ? name : "");
    m_Size = size;
    m_Bold = bold;
    m_Italic = italic;
    m_First = std::max(first, 0);
    m_Last = std::min(last, 255);
    m_Charset = 0;
    m_Antialias = 3;
    if (!LoadFontFile()) {
        // Nothing of the file is kept: the font has no glyphs and draws nothing.
        FreeTexture();
        if (m_Atlas.m_Face != nullptr) FT_Done_Face(m_Atlas.m_Face);
        m_Atlas.m_Face = nullptr;
        if (m_FileData != nullptr) MEM_FREE(m_FileData);
        m_FileData = nullptr;
        m_FileSize = 0;
        FreeGlyphs();
    }
    if (m_OwnTexture < 0) MakeTexture();
}

bool CFontKW::LoadFontFile() {
    using namespace KW_LOCAL;
    if (LoadSave_SaveFileExists(m_Name)) {
        m_FileData = LoadSave_ReadSaveFile(m_Name, &m_FileSize);
    } else if (LoadSave_BundleFileExists(m_Name)) {
        m_FileData = LoadSave_ReadBundleFile(m_Name, &m_FileSize);
    }
    if (m_FileData == nullptr) {
        LOG("FreeType :: unable to find font file %s\n", m_Name);
        return false;
    }

    FT_Face face = nullptr;
    FT_Error error = s_Library == nullptr ? FT_Err_Invalid_Library_Handle
                                          : FT_New_Memory_Face(s_Library, m_FileData, m_FileSize, 0, &face);
    if (error != 0) {
        LOG("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, m_Name);
        return false;
    }
    m_Atlas.m_Face = face;
    // The size is the character height in pixels (1/64 point at FreeType's default 72 dots per
    // inch). FreeType decides what it can set: it takes a height of 0 as one pixel, and refuses
    // one too large for the face. A negative size is no height at all, and is refused here as
    // FreeType refuses a size it cannot set.
    error = m_Size < 0 ? FT_Err_Invalid_Pixel_Size : FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(m_Size) * 64, 0, 0);
    if (error != 0) {
        LOG("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        return false;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        LOG("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error, error);
        return false;
    }

    const FT_Size_Metrics& metrics = face->size->metrics;
    const int32_t lineHeight = Font_CeilPixels(metrics.height);
    const int32_t maxAdvance = Font_CeilPixels(metrics.max_advance);
    const int32_t side = GlyphAtlas_ChooseSide(lineHeight, maxAdvance, GR_D3D_MaxTextureSize());
    if (side == 0) {
        LOG("FreeType :: a glyph atlas for size %d is larger than the device allows :: Unable to use font file %s\n",
            m_Size, m_Name);
        return false;
    }
    // Glyph quads are cut to the atlas cell they are drawn from.
    const int32_t cellWidth = std::max(maxAdvance, 1), cellHeight = std::max(lineHeight, 1);

    const int32_t count = CountMappedCharacters(face) + 1;
    m_Glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * static_cast<size_t>(count)));
    m_GlyphStorage = GlyphStorage::Separate;
    m_GlyphCount = count;
    FontGlyph* space = NewGlyph(32);
    if (FT_Load_Char(face, 32, FT_LOAD_DEFAULT) == 0) space->shift = static_cast<int16_t>(Font_CeilPixels(face->glyph->advance.x));
    m_Glyphs[0] = space;

    int32_t i = 1;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && i < count; c = FT_Get_Next_Char(face, c, &index)) {
        if (c > 0xFFFF) continue;
        FontGlyph* glyph = NewGlyph(static_cast<uint16_t>(c));
        glyph->x = glyph->y = -1;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            glyph->width = static_cast<int16_t>(std::clamp(Font_CeilPixels(m.width), 0, cellWidth));
            glyph->height =
                static_cast<int16_t>(std::clamp(Font_CeilPixels(metrics.ascender + m.height - m.horiBearingY), 0, cellHeight));
            glyph->shift = static_cast<int16_t>(Font_CeilPixels(m.horiAdvance));
            glyph->offset = static_cast<int16_t>(Font_CeilPixels(m.horiBearingX));
        }
        m_Glyphs[i++] = glyph;
    }
    m_GlyphCount = i;
    std::stable_sort(m_Glyphs, m_Glyphs + m_GlyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    m_LineHeight = lineHeight;

    if (!m_Atlas.Init(side, side, face)) {
        LOG("FreeType :: unable to make a %d x %d glyph atlas for font file %s\n", side, side, m_Name);
        return false;
    }
    m_GlyphCells = static_cast<GlyphAtlasCell**>(MEM_ALLOC(sizeof(GlyphAtlasCell*) * static_cast<size_t>(m_GlyphCount)));
    m_OwnTexture = m_Atlas.m_TextureIndex;
    m_Margin = 0.0f;
    return true;
}
