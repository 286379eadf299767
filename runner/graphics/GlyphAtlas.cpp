/*
 * Caches the rendered glyphs of one font face in a texture, drawing each with FreeType into the
 * record's pixel copy and uploading just its cell. The cells form a doubly linked list in order of
 * use: acquiring or touching one moves it to the head and a new glyph takes the tail, so empty
 * cells run out before a used one is taken again. Init has to succeed before glyphs are acquired,
 * and Release has to run while the glyphs still exist, because it writes to them.
 */
#include "graphics/GlyphAtlas.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/Font.h"
#include "graphics/FontMetrics.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// White with alpha 0, in the record's blue, green, red, alpha byte order.
constexpr uint32_t kClearTexel = 0x00FFFFFFu;

}  // namespace KW_LOCAL
}  // namespace

int32_t GlyphAtlas_ChooseSide(int32_t lineHeight, int32_t maxAdvance, int32_t limit) {
    // The added 4 keeps the area above zero even for empty metrics. Line height 120 and advance
    // 120 give 15376: a side of 512 holds 17 cells, too few, and 1024 holds 68, so the answer is
    // 1024, or 0 with a limit of 512.
    const int64_t area = (static_cast<int64_t>(std::max(lineHeight, 0)) + 4) * (std::max(maxAdvance, 0) + 4);
    int64_t side = 512;
    while (side <= limit && side * side / area < 20) side *= 2;
    return side <= limit ? static_cast<int32_t>(side) : 0;
}

GlyphAtlas::~GlyphAtlas() { Clear(); }

bool GlyphAtlas::Init(int32_t width, int32_t height, FT_FaceRec_* face) {
    Release();
    m_TextureIndex = Texture_CreateBlank(width, height, false);
    m_Record = Texture_GetRecord(m_TextureIndex);
    if (m_Record == nullptr || m_Record->m_pPixels == nullptr) {
        Release();
        return false;
    }
    // The record's own size is used from here on, because it is the row length that the pixel
    // writes step by.
    m_TextureWidth = m_Record->Width();
    m_TextureHeight = m_Record->Height();
    std::fill_n(static_cast<uint32_t*>(m_Record->m_pPixels), static_cast<size_t>(m_TextureWidth) * m_TextureHeight,
                KW_LOCAL::kClearTexel);
    GR_D3D_UpdateRect(m_Record, 0, 0, m_TextureWidth, m_TextureHeight);
    m_Face = face;
    m_Ascender = Font_CeilPixels(face->size->metrics.ascender);
    MakeCells(m_TextureWidth, m_TextureHeight, Font_CeilPixels(face->size->metrics.max_advance),
              Font_CeilPixels(face->size->metrics.height));
    return true;
}

void GlyphAtlas::MakeCells(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight) {
    Clear();
    m_GapX = m_GapY = 2;
    m_CellWidth = std::max(cellWidth, 1);
    m_CellHeight = std::max(cellHeight, 1);
    m_TextureWidth = width;
    m_TextureHeight = height;
    // A 512 x 512 atlas with 20 x 24 cells has 508 / 22 = 23 columns and 508 / 26 = 19 rows, so
    // 437 cells. An atlas smaller than one cell gets none and leaves the list empty.
    const int32_t columns = std::max(0, (width - 4) / (m_CellWidth + m_GapX));
    const int32_t rows = std::max(0, (height - 4) / (m_CellHeight + m_GapY));
    m_CellCount = columns * rows;
    int32_t x = 2, y = 2;
    for (int32_t i = 0; i < m_CellCount; ++i) {
        auto* cell = new GlyphAtlasCell{nullptr, m_Tail, nullptr, x, y, 0};
        if (m_Tail != nullptr) m_Tail->next = cell;
        if (m_Head == nullptr) m_Head = cell;
        m_Tail = cell;
        x += m_CellWidth + m_GapX;
        if (width - m_CellWidth < x) {
            x = 2;
            y += m_CellHeight + m_GapY;
        }
    }
}

void GlyphAtlas::MoveToHead(GlyphAtlasCell* cell) {
    if (cell == m_Head) return;
    // The cell is not the head, so it has a previous cell; a missing next cell means it is the
    // tail.
    cell->previous->next = cell->next;
    if (cell->next != nullptr) {
        cell->next->previous = cell->previous;
    } else {
        m_Tail = cell->previous;
    }
    cell->previous = nullptr;
    cell->next = m_Head;
    m_Head->previous = cell;
    m_Head = cell;
}

void GlyphAtlas::Touch(GlyphAtlasCell* cell, int64_t frame) {
    cell->lastUsed = frame;
    MoveToHead(cell);
}

GlyphAtlasCell* GlyphAtlas::AcquireCell(FontGlyph* glyph, int64_t frame) {
    if (m_Tail == nullptr || m_Record == nullptr) return nullptr;
    GlyphAtlasCell* cell = m_Tail;
    MoveToHead(cell);
    if (cell->glyph != nullptr) {
        // Quads queued in this frame still read the cell's old content.
        if (cell->lastUsed == frame) GraphicsFlush();
        // A position of -1 tells that the evicted glyph has lost its cell.
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    cell->lastUsed = frame;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);
    // Cleared first, because Render paints only the bitmap's area and may return without drawing,
    // which must not leave the old glyph visible.
    ClearRect(cell);
    Render(cell, glyph);
    GR_D3D_UpdateRect(m_Record, cell->x, cell->y, m_CellWidth, m_CellHeight);
    return cell;
}

void GlyphAtlas::ClearRect(const GlyphAtlasCell* cell) {
    auto* pixels = static_cast<uint32_t*>(m_Record->m_pPixels);
    for (int32_t row = 0; row < m_CellHeight; ++row)
        std::fill_n(pixels + static_cast<size_t>(cell->y + row) * m_TextureWidth + cell->x, m_CellWidth, KW_LOCAL::kClearTexel);
}

void GlyphAtlas::Render(const GlyphAtlasCell* cell, const FontGlyph* glyph) {
    if (m_Face == nullptr) return;
    const FT_UInt index = FT_Get_Char_Index(m_Face, glyph->character);
    if (FT_Load_Glyph(m_Face, index, FT_LOAD_DEFAULT) != 0) return;
    if (FT_Render_Glyph(m_Face->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = m_Face->glyph->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    // One-bit rows are padded to whole bytes, so 10 pixels need 2. Rows stored bottom-up have a
    // negative pitch, which the next test refuses.
    const int64_t rowBytes = mono ? (static_cast<int64_t>(bitmap.width) + 7) / 8 : bitmap.width;
    if (bitmap.buffer == nullptr || bitmap.pitch < rowBytes) return;

    // Bitmap row r lands on the line from the top (the ascender) down, clipped to the cell.
    const int32_t top = cell->y + Font_CeilPixels(m_Face->size->metrics.ascender - m_Face->glyph->metrics.horiBearingY);
    const int32_t columns = std::min<int32_t>(static_cast<int32_t>(bitmap.width), m_CellWidth);
    auto* pixels = static_cast<uint32_t*>(m_Record->m_pPixels);
    for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
        const int32_t y = top + r;
        if (y < cell->y || y >= cell->y + m_CellHeight) continue;
        const uint8_t* source = bitmap.buffer + static_cast<int64_t>(r) * bitmap.pitch;
        uint32_t* dest = pixels + static_cast<size_t>(y) * m_TextureWidth + cell->x;
        for (int32_t c = 0; c < columns; ++c) {
            // One-bit pixels run from the high bit down: column 10 is bit 5 of byte 1, widened to
            // 0 or 255. Coverage goes into alpha alone and the colour stays white.
            const uint32_t coverage = mono ? ((source[c >> 3] >> (7 - (c & 7))) & 1u) * 255u : source[c];
            dest[c] = (coverage << 24) | 0xFFFFFFu;
        }
    }
}

// Glyphs are not told that their cells are gone; Release does that before it calls here.
void GlyphAtlas::Clear() {
    GlyphAtlasCell* cell = m_Head;
    while (cell != nullptr) {
        GlyphAtlasCell* next = cell->next;
        delete cell;
        cell = next;
    }
    m_Head = m_Tail = nullptr;
    m_CellCount = 0;
}

void GlyphAtlas::Release() {
    for (GlyphAtlasCell* cell = m_Head; cell != nullptr; cell = cell->next)
        if (cell->glyph != nullptr) cell->glyph->x = cell->glyph->y = -1;
    Clear();
    // The slot is freed only while it still holds the atlas (the texture array may have been
    // emptied and reused since).
    if (m_Record != nullptr && Texture_GetRecord(m_TextureIndex) == m_Record) Texture_Free(m_TextureIndex);
    m_TextureIndex = -1;
    m_Record = nullptr;
}
