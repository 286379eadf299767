// The glyph atlas of a font-file font: one texture cut into cells of the face's largest
// advance by its line height, two clear pixels apart. A glyph is rendered into a cell when
// text first needs it; when every cell is taken the least recently used one is reused.
// Main thread only.
#pragma once
#include <cstdint>

struct FT_FaceRec_;
struct FontGlyph;
struct GRTexture;

struct GlyphAtlasCell {
    GlyphAtlasCell* next;
    GlyphAtlasCell* previous;
    FontGlyph* glyph;  // the glyph occupying it, or null
    int32_t x, y;      // top-left in the atlas
    int64_t lastUsed;  // frame number
};

// The side of a square atlas for a face: 512, doubled while it holds fewer than 20 cells of
// (lineHeight + 4) x (maxAdvance + 4) pixels by area; 0 when that passes the limit.
int32_t GlyphAtlas_ChooseSide(int32_t lineHeight, int32_t maxAdvance, int32_t limit);

class GlyphAtlas {
public:
    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Makes the atlas texture (cleared to white with alpha 0) and its cells from the face's
    // metrics. False when the texture cannot be made.
    bool Init(int32_t width, int32_t height, FT_FaceRec_* face);
    // The cells of a width x height atlas with cells of the given size, first at (2, 2).
    void MakeCells(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight);
    // Places a glyph into the least recently used cell (flushing the vertex batch first when
    // that cell was used in this frame), renders it there and uploads the cell. Null when the
    // atlas has no cells.
    GlyphAtlasCell* AcquireCell(FontGlyph* glyph, int64_t frame);
    // Marks a cell used in the frame (it becomes the most recently used).
    void Touch(GlyphAtlasCell* cell, int64_t frame);
    // Deletes every cell.
    void Clear();
    // Deletes the cells and frees the texture.
    void Release();

    GlyphAtlasCell* m_Head = nullptr;  // most recently used first
    GlyphAtlasCell* m_Tail = nullptr;
    GRTexture* m_Record = nullptr;
    int32_t m_TextureIndex = -1;
    int32_t m_CellCount = 0;
    FT_FaceRec_* m_Face = nullptr;
    int32_t m_CellWidth = 0;
    int32_t m_CellHeight = 0;
    int32_t m_Ascender = 0;  // whole pixels, rounded up
    int32_t m_TextureWidth = 0;
    int32_t m_TextureHeight = 0;
    int32_t m_GapX = 2;
    int32_t m_GapY = 2;

private:
    void MoveToHead(GlyphAtlasCell* cell);
    void ClearRect(const GlyphAtlasCell* cell);
    void Render(const GlyphAtlasCell* cell, const FontGlyph* glyph);
};
