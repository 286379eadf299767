// CFontKW's life, its glyph lookup and measures, its texture, and the fonts built from a
// glyph table (the default font) and from a FONT chunk record.
#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/DynValue.h"
#include "core/MemoryManager.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Font.h"

namespace {
namespace KW_LOCAL {

// Keeps one font's memory, glyph records and texture, and gives the drawing code its glyphs and
// advances. Both initialisers here start with Reset, so a font can be filled again, and then build
// m_Glyphs, an array of pointers to records that may lie in the loaded file, in one shared block
// or in separate allocations. FindGlyph and GetGlyphAdvance both go through Lookup, which needs
// that array in ascending character order. A font draws from its page entry when it has one,
// otherwise from its own texture, which may be the glyph atlas.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace KW_LOCAL
}  // namespace

// Reset frees whatever the pointers hold before it clears them, so the members must already be
// null or empty when this body runs.
CFontKW::CFontKW() { Reset(); }

CFontKW::~CFontKW() {
    Reset();
    m_Atlas.Clear();
}

// Records are freed one by one just for Separate storage. With InBlock they share the allocation
// of the pointer array, and with InFile they lie in the loaded file, so there the array alone is
// freed.
void CFontKW::FreeGlyphs() {
    if (m_Glyphs != nullptr && m_GlyphStorage == GlyphStorage::Separate) {
        for (int32_t i = 0; i < m_GlyphCount; ++i)
            if (m_Glyphs[i] != nullptr) MEM_FREE(m_Glyphs[i]);
    }
    if (m_Glyphs != nullptr) MEM_FREE(m_Glyphs);
    m_Glyphs = nullptr;
    m_GlyphCount = 0;
    m_GlyphStorage = GlyphStorage::InFile;
}

void CFontKW::Reset() {
    if (m_Name != nullptr) MEM_FREE(m_Name);
    m_Name = nullptr;
    // The atlas's texture is the font's own texture: FreeTexture lets both go.
    FreeTexture();
    m_Atlas.Release();
    // FreeType reads a memory face from the caller's buffer for as long as the face lives, so the
    // face must be closed before m_FileData is freed.
    if (m_Atlas.m_Face != nullptr) FT_Done_Face(m_Atlas.m_Face);
    m_Atlas.m_Face = nullptr;
    if (m_FileData != nullptr) MEM_FREE(m_FileData);
    m_FileData = nullptr;
    m_FileSize = 0;
    if (m_GlyphCells != nullptr) MEM_FREE(m_GlyphCells);
    m_GlyphCells = nullptr;
    if (m_Coverage.data != nullptr) MEM_FREE(const_cast<uint8_t*>(m_Coverage.data));
    m_Coverage = {0, nullptr};
    FreeGlyphs();
    // An entry handed to LoadFromChunk is not the font's to delete; the one InitFromGlyphTable
    // makes is.
    if (m_OwnsPageEntry) delete m_PageEntry;
    m_PageEntry = nullptr;
    m_OwnsPageEntry = false;
    m_PageWidth = m_PageHeight = 0;
    m_Size = 12;
    m_Bold = m_Italic = false;
    m_First = 32;
    m_Last = 128;
    m_Margin = 0.0f;
    m_Sprite = -1;
    m_ScaleX = m_ScaleY = 1.0f;
    m_LineHeight = 0;
    m_OwnTexture = -1;
}

// One allocation holds count pointers followed by count records, so a single free releases both.
// With 8-byte pointers and a count of 96 the records begin 768 bytes in.
void CFontKW::AllocateGlyphBlock(int32_t count) {
    const size_t pointers = sizeof(FontGlyph*) * static_cast<size_t>(count);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(pointers + sizeof(FontGlyph) * static_cast<size_t>(count)));
    m_Glyphs = reinterpret_cast<FontGlyph**>(block);
    auto* records = reinterpret_cast<FontGlyph*>(block + pointers);
    for (int32_t i = 0; i < count; ++i) m_Glyphs[i] = &records[i];
    m_GlyphCount = count;
    m_GlyphStorage = GlyphStorage::InBlock;
}

// ---- Lookup and measures ------------------------------------------------------------------------

int32_t CFontKW::Search(uint32_t character) const {
    // Both ends are inclusive: an empty font starts with high at -1 and falls through to -1. Among
    // 5 glyphs the first probe is 2, and a smaller character then leaves 0 to 1.
    int32_t low = 0, high = m_GlyphCount - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const uint32_t at = m_Glyphs[mid]->character;
        if (at == character) return mid;
        if (character < at) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return -1;
}

int32_t CFontKW::Lookup(uint32_t character) const {
    const int32_t found = Search(character);
    if (found >= 0 || character == kFontFallbackCharacter) return found;
    return Search(kFontFallbackCharacter);
}

FontGlyph* CFontKW::FindGlyph(uint32_t character) {
    const int32_t index = Lookup(character);
    if (index < 0) return nullptr;
    FontGlyph* glyph = m_Glyphs[index];
    if (m_GlyphCells != nullptr) {
        const int64_t frame = DebugOverlay_FrameNumber();
        // Coordinates of -1, -1 mark a glyph with no image in the atlas yet, so a cell is asked
        // for now. A placed glyph has its cell touched with this frame number, provided the cell
        // still names this glyph.
        if (glyph->x == -1 && glyph->y == -1) {
            m_GlyphCells[index] = m_Atlas.AcquireCell(glyph, frame);
        } else if (m_GlyphCells[index] != nullptr && m_GlyphCells[index]->glyph == glyph) {
            m_Atlas.Touch(m_GlyphCells[index], frame);
        }
    }
    return glyph;
}

int32_t CFontKW::GetGlyphAdvance(uint32_t character) {
    // Lookup, not FindGlyph, so measuring text takes no atlas cells.
    const int32_t index = Lookup(character);
    return index >= 0 ? m_Glyphs[index]->shift : 0;
}

int32_t CFontKW::TextWidth(const uint16_t* text) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (; *text != 0; ++text) width += GetGlyphAdvance(*text);
    return width;
}

int32_t CFontKW::GetLineHeight(const uint16_t*) const { return m_LineHeight; }

// ---- Textures ---------------------------------------------------------------------------------

int64_t CFontKW::GetTexture() const {
    if (m_PageEntry != nullptr) return TPE_Handle(m_PageEntry);
    return m_OwnTexture;
}

void CFontKW::MakeTexture() {
    // A font-file font's own texture is its atlas, which stays.
    if (m_Atlas.m_Record != nullptr) return;
    FreeTexture();
    if (m_Sprite >= 0 || m_Name == nullptr || m_Name[0] == 0 || m_Coverage.data == nullptr) return;
    m_OwnTexture = Texture_FromAlphaMap(m_PageWidth, m_PageHeight, m_Coverage);
}

void CFontKW::FreeTexture() {
    // The atlas goes with its texture; the glyphs it held are placed anew once there is one.
    if (m_Atlas.m_Record != nullptr) {
        // The cells go with the atlas, and a pointer left here could be read by the next
        // FindGlyph.
        if (m_GlyphCells != nullptr) std::fill(m_GlyphCells, m_GlyphCells + m_GlyphCount, nullptr);
        m_Atlas.Release();
        m_OwnTexture = -1;
        return;
    }
    Texture_ReleaseIndex(&m_OwnTexture);
}

// ---- The default font ----------------------------------------------------------------------------

void CFontKW::InitFromGlyphTable(const uint8_t (*table)[4], int32_t first, int32_t last, int32_t texture) {
    Reset();
    m_Name = String_Duplicate("debug");
    m_Size = 10;
    m_Charset = 0;
    m_Antialias = 3;
    m_First = first;
    m_Last = last;
    m_Margin = 0.5f;
    const int32_t count = std::max(0, last - first + 1);
    AllocateGlyphBlock(count);
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph& g = *m_Glyphs[i];
        g.character = static_cast<uint16_t>(first + i);
        g.x = table[i][0];
        g.y = table[i][1];
        g.width = table[i][2];
        g.height = table[i][3];
        g.shift = g.width;
        g.offset = 0;
        g.kerningCount = 0;
        m_LineHeight = std::max<int32_t>(m_LineHeight, g.height);
    }
    const TextureSlot* slot = Texture_GetSlot(texture);
    const int16_t width = slot != nullptr ? slot->width : 256, height = slot != nullptr ? slot->height : 128;
    // The entry covers the whole texture from 0, 0, so positions in the table serve as texture
    // positions and the font is drawn by the same path as a chunk font.
    m_PageEntry = new TexturePageEntry{0, 0, width, height, 0, 0, width, height, width, height,
                                       static_cast<int16_t>(texture)};
    m_OwnsPageEntry = true;
    m_PageWidth = width;
    m_PageHeight = height;
}

// ---- FONT chunk records --------------------------------------------------------------------------

void CFontKW::LoadFromChunk(uint8_t* base, uint64_t offset, TexturePageEntry* entry) {
    using namespace KW_LOCAL;
    Reset();
    const uint8_t* record = base + offset;
    m_PageEntry = entry;
    m_Size = static_cast<int32_t>(ReadU32(record + 8));
    m_Bold = ReadU32(record + 12) != 0;
    m_Italic = ReadU32(record + 16) != 0;
    const uint32_t range = ReadU32(record + 20);
    // One word packs three settings: 0x04010020 gives first 32, charset 1 and antialias 3, the
    // last being stored plus one. A zero byte keeps the value m_Charset or m_Antialias had, which
    // Reset does not touch.
    m_First = static_cast<int32_t>(range & 0xFFFFu);
    if (((range >> 16) & 0xFFu) != 0) m_Charset = static_cast<int32_t>((range >> 16) & 0xFFu);
    if ((range >> 24) != 0) m_Antialias = static_cast<int32_t>(range >> 24) - 1;
    m_Last = static_cast<int32_t>(ReadU32(record + 24));
    if (entry != nullptr) {
        m_PageWidth = entry->width;
        m_PageHeight = entry->height;
    }
    m_ScaleX = ReadF32(record + 32);
    m_ScaleY = ReadF32(record + 36);
    const uint32_t count = ReadU32(record + 40);
    // A glyph slot of offset 0 holds no glyph; it is left out so the lookup never meets it.
    m_Glyphs = static_cast<FontGlyph**>(MEM_ALLOC(sizeof(FontGlyph*) * std::max<size_t>(count, 1)));
    m_GlyphStorage = GlyphStorage::InFile;
    m_GlyphCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = ReadU32(record + 44 + 4 * static_cast<uint64_t>(i));
        if (at == 0) continue;
        FontGlyph* glyph = reinterpret_cast<FontGlyph*>(base + at);
        // The record is used where it lies, so the data at base must outlive the font. Used slots
        // close up: offsets 500, 0, 700 leave glyphs 0 and 1. File order is kept, so the file must
        // list characters in ascending order for Search.
        m_Glyphs[m_GlyphCount++] = glyph;
        m_LineHeight = std::max<int32_t>(m_LineHeight, glyph->height);
    }
    m_Name = String_Duplicate(reinterpret_cast<const char*>(base + ReadU32(record + 4)));
}
