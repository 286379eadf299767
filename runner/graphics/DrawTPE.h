// Drawing whole textures (by texture index) and texture-page entries as textured quads:
// plain, extended (scale, rotation, colour and alpha), part, general (part with four
// corner colours), tiled, and an entry onto four free points. Every operation writes its
// 24-byte vertices straight into the vertex batch at the current depth. Angles are in
// radians; colours are script colours with an alpha 0..1. Each answers true when it drew
// (or asked to draw) and false for a null entry or a texture that is not valid.
#pragma once
#include <cstdint>

struct TexturePageEntry;

// While set, the entry operations write each vertex's corner number (0, 1, 2, 2, 3, 0 by
// position) into bit 0 (n & 1) and bit 16 (n >> 1) of its colour.
extern bool g_CornerIdFlag;
void GR_SetCornerIdFlag(bool on);

bool Texture_Draw(int32_t index, float x, float y);
bool TPE_Draw(TexturePageEntry* entry, float x, float y);
bool TPE_DrawQuad(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                  float y4, uint32_t colour, double alpha);
bool Texture_DrawExt(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, double alpha);
bool TPE_DrawExt(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                 float angle, uint32_t colour, double alpha);
bool Texture_DrawPart(int32_t index, float left, float top, float w, float h, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, double alpha);
bool TPE_DrawPart(TexturePageEntry* entry, float left, float top, float w, float h, float x, float y, float xScale,
                  float yScale, float angle, uint32_t colour, double alpha);
bool Texture_DrawGeneral(int32_t index, float left, float top, float w, float h, float x, float y, float xScale,
                         float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
bool TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float w, float h, float x, float y, float xScale,
                     float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
bool Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                       bool horizontal, bool vertical, float left, float top, float width, float height,
                       uint32_t colour, double alpha);
// Tiles over the visible rectangle; the four region reals are not used.
bool TPE_DrawTiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                   float yScale, bool horizontal, bool vertical, float unusedLeft, float unusedTop, float unusedWidth,
                   float unusedHeight, uint32_t colour, double alpha);
