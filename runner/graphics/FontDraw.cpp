// Drawing one line of text with a font: a textured quad per glyph through the vertex batch,
// sprite frames for sprite fonts, and the four-corner-colour forms through the texture and
// sprite part drawers.
#include <cmath>

#include "graphics/Colour.h"
#include "graphics/DrawTPE.h"
#include "graphics/Font.h"
#include "graphics/FontSprites.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Walks a zero-terminated line of 16-bit characters with a pen, asks FindGlyph for each, draws the
// glyph and moves the pen on by its scaled advance along the turned baseline. Draw and DrawColour
// pass the font's own scale and no angle to their Transformed forms. DrawTransformed writes
// textured quads or hands sprite fonts to DrawSpriteLine, while DrawColourTransformed works out
// four colours per glyph and leaves the drawing to the sprite, page or texture drawer. Characters
// with neither a glyph nor a fallback are skipped without moving the pen.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRotationThreshold = 0.001f;
constexpr uint16_t kSpace = 32;

struct Corner {
    float x, y;
};

// Puts the two bits of the corner number into bit 0 and bit 16 of the colour and leaves the other
// bits alone. 0xFFFFFFFF becomes 0xFFFEFFFF for corner 1 and 0xFFFFFFFE for corner 2.
uint32_t WithCorner(uint32_t colour, int32_t n) {
    return (colour & ~0x10001u) | static_cast<uint32_t>(n & 1) | (static_cast<uint32_t>(n >> 1) << 16);
}

// Six vertices in order A (TL, TR, BR, BR, BL, TL); false when the batch gives no room.
bool WriteGlyphQuad(GRTexture* record, const Corner quad[4], float u0, float v0, float u1, float v1,
                    uint32_t colour) {
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, record, 24, 6));
    if (v == nullptr) return false;
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};
    static constexpr int kCornerId[6] = {0, 1, 2, 2, 3, 0};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    const float z = g_DrawState.currentDepth;
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        const uint32_t vertexColour = g_CornerIdFlag ? WithCorner(colour, kCornerId[i]) : colour;
        v[i] = {quad[c].x, quad[c].y, z, vertexColour, us[c], vs[c]};
    }
    return true;
}

// Where u lies along the line, 0 for a line without width.
double Along(double u, double total) { return total != 0.0 ? u / total : 0.0; }

}  // namespace KW_LOCAL
}  // namespace

// ---- Glyph quads ----------------------------------------------------------------------------------

void CFontKW::Draw(float x, float y, const uint16_t* text, uint32_t colour, double alpha) {
    DrawTransformed(x, y, text, m_ScaleX, m_ScaleY, 0.0f, colour, alpha);
}

void CFontKW::DrawTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                              uint32_t colour, double alpha) {
    using namespace KW_LOCAL;
    if (text == nullptr) return;
    if (m_Sprite >= 0) {
        DrawSpriteLine(x, y, text, xScale, yScale, angle, colour, alpha);
        return;
    }
    const TextureSlot* slot = Texture_GetSlot(m_PageEntry != nullptr ? m_PageEntry->texture : m_OwnTexture);
    if (slot == nullptr) return;
    const uint32_t deviceColour = Colour_WithAlpha(colour, alpha);
    // The threshold is in degrees; below it the quad stays aligned to the axes and the pen keeps
    // its y.
    const bool rotated = std::fabs(angle) >= kRotationThreshold;
    const float a = angle * KW_LOCAL::kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    const float m = m_Margin;
    float penX = x, penY = y;
    for (; *text != 0; ++text) {
        // FindGlyph may place the glyph in the atlas and so change its x and y, so it has to run
        // before they are read for the texture coordinates.
        const FontGlyph* glyph = FindGlyph(*text);
        if (glyph == nullptr) continue;
        const float w = glyph->width, h = glyph->height, o = glyph->offset, t = glyph->shift;
        Corner quad[4];
        if (!rotated) {
            const float left = penX + o * xScale;
            quad[0] = {left - m, penY - m};
            quad[1] = {left + w * xScale + m, penY - m};
            quad[2] = {left + w * xScale + m, penY + h * yScale + m};
            quad[3] = {left - m, penY + h * yScale + m};
        } else {
            const float W = w * xScale, H = h * yScale;
            const Corner d = {penX + o * xScale * c, penY - o * xScale * s};
            quad[0] = {d.x - m, d.y - m};
            quad[1] = {d.x + W * c - m, d.y - W * s - m};
            quad[2] = {d.x + W * c + H * s + m, d.y - W * s + H * c + m};
            quad[3] = {d.x + H * s + m, d.y + H * c + m};
        }
        float u0 = glyph->x, v0 = glyph->y, u1 = glyph->x + w, v1 = glyph->y + h;
        // Glyph positions are relative to the entry's place on the page. The texture area grows by
        // the same margin as an upright quad, so the image is not stretched: x 10, width 8, entry
        // x 100 and margin 0.5 give 109.5 to 118.5, which is 9 texels for 9 pixels at scale 1.
        if (m_PageEntry != nullptr) {
            u0 += m_PageEntry->x - m;
            v0 += m_PageEntry->y - m;
            u1 += m_PageEntry->x + m;
            v1 += m_PageEntry->y + m;
        }
        // Without room in the batch the rest of the line is dropped; quads already written stay.
        if (!WriteGlyphQuad(slot->record, quad, u0 * slot->reciprocalWidth, v0 * slot->reciprocalHeight,
                            u1 * slot->reciprocalWidth, v1 * slot->reciprocalHeight, deviceColour))
            return;
        // y grows downward, so a positive angle carries the pen up: an advance of 10 at 90 degrees
        // and scale 1 takes 10 from penY.
        penX += t * xScale * (rotated ? c : 1.0f);
        if (rotated) penY -= t * xScale * s;
    }
}

void CFontKW::DrawSpriteLine(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                             uint32_t colour, double alpha) {
    const FontSpriteServices& sprites = Font_SpriteServices();
    if (!sprites.exists(m_Sprite)) return;
    const float a = angle * KW_LOCAL::kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    float penX = x, penY = y;
    for (; *text != 0; ++text) {
        const FontGlyph* glyph = FindGlyph(*text);
        if (glyph == nullptr) continue;
        // A space moves the pen but draws no frame. The test is on the text's character, so
        // another character that falls back to some glyph is still drawn.
        if (*text != KW_LOCAL::kSpace) {
            const float o = glyph->offset * xScale;
            // For a sprite font glyph->width is passed on beside the sprite index and not used as
            // a size.
            sprites.draw(m_Sprite, glyph->width, penX + o * c, penY - o * s, xScale, yScale, angle, colour,
                         static_cast<float>(alpha));
        }
        penX += glyph->shift * xScale * c;
        penY -= glyph->shift * xScale * s;
    }
}

// ---- Corner colours -------------------------------------------------------------------------------

void CFontKW::DrawColour(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         double alpha) {
    DrawColourTransformed(x, y, text, m_ScaleX, m_ScaleY, 0.0f, c1, c2, c3, c4, alpha);
}

void CFontKW::DrawColourTransformed(float x, float y, const uint16_t* text, float xScale, float yScale, float angle,
                                    uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
    using namespace KW_LOCAL;
    if (text == nullptr) return;
    const FontSpriteServices& sprites = Font_SpriteServices();
    if (m_Sprite >= 0 && !sprites.exists(m_Sprite)) return;
    // The sum of unscaled advances, found through the same Lookup as the glyphs in the loop,
    // fallback included.
    const double total = TextWidth(text);
    const float a = angle * KW_LOCAL::kDegreesToRadians, s = std::sin(a), c = std::cos(a);
    int32_t spriteWidth = 0, spriteHeight = 0;
    if (m_Sprite >= 0) sprites.size(m_Sprite, &spriteWidth, &spriteHeight);
    double u = 0.0;
    float penX = x, penY = y;
    for (; *text != 0; ++text) {
        const FontGlyph* glyph = FindGlyph(*text);
        if (glyph == nullptr) continue;
        const float shift = glyph->shift;
        const float o = glyph->offset * xScale;
        const float px = penX + o * c, py = penY - o * s;
        if (m_Sprite >= 0 && *text == kSpace) {
            u += shift * xScale;
        } else {
            // The line is one rectangle with c1 top left, c2 top right, c3 bottom right and c4
            // bottom left, and each glyph takes the colours at its two edges. In a page font with
            // advances 10 and 30 the first glyph spans 0 to 0.25 and the second 0.25 to 1, so
            // neighbours meet in the same colour.
            const uint32_t tl = Colour_Lerp(c1, c2, Along(u, total)), tr = Colour_Lerp(c1, c2, Along(u + shift, total));
            const uint32_t br = Colour_Lerp(c4, c3, Along(u + shift, total)), bl = Colour_Lerp(c4, c3, Along(u, total));
            if (m_Sprite >= 0) {
                sprites.drawGeneral(m_Sprite, glyph->width, 0.0f, 0.0f, static_cast<float>(spriteWidth),
                                    static_cast<float>(spriteHeight), px, py, xScale, yScale, angle, tl, tr, br, bl,
                                    static_cast<float>(alpha));
            } else if (m_PageEntry != nullptr) {
                // The page and texture drawers are given the angle in radians, the sprite drawer
                // above in degrees.
                TPE_DrawGeneral(m_PageEntry, glyph->x, glyph->y, glyph->width, glyph->height, px, py, xScale, yScale, a,
                                tl, tr, br, bl, alpha);
            } else {
                Texture_DrawGeneral(m_OwnTexture, glyph->x, glyph->y, glyph->width, glyph->height, px, py, xScale,
                                    yScale, a, tl, tr, br, bl, alpha);
            }
            u += shift;
        }
        penX += shift * xScale * c;
        penY -= shift * xScale * s;
    }
}
