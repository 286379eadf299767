// Sprite fonts: frame i of a sprite is the glyph of the i-th character, drawn through the
// sprite; a space is appended when the characters have none, as wide as the widest glyph.
#include <algorithm>
#include <vector>

#include "graphics/Font.h"
#include "graphics/FontSprites.h"
#include "storage/UTF8.h"

void CFontKW::InitFromSprite(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    std::vector<uint16_t> decoded;
    const char* cursor = characters != nullptr ? characters : "";
    for (uint16_t c = UTF8_DecodeChar(&cursor); c != 0; c = UTF8_DecodeChar(&cursor)) decoded.push_back(c);
    InitFromSpriteCharacters(sprite, decoded.data(), static_cast<int32_t>(decoded.size()), proportional, separation);
}

void CFontKW::InitFromSpriteCharacters(int32_t sprite, const uint16_t* characters, int32_t count, bool proportional,
                                       int32_t separation) {
    Reset();
    const FontSpriteServices& sprites = Font_SpriteServices();
    if (!sprites.exists(sprite)) return;
    m_Sprite = sprite;
    const int32_t frames = std::max(sprites.frameCount(sprite), 0);
    // Only characters that have a frame take part, so the space test sees what is kept.
    const int32_t kept = std::min(std::max(count, 0), frames);
    const bool hasSpace = std::find(characters, characters + kept, uint16_t{32}) != characters + kept;
    const int32_t glyphCount = kept + (hasSpace ? 0 : 1);
    int32_t width = 0, height = 0;
    sprites.size(sprite, &width, &height);

    AllocateGlyphBlock(glyphCount);
    int32_t widest = -999;
    for (int32_t j = 0; j < glyphCount; ++j) {
        FontGlyph& g = *m_Glyphs[j];
        g.character = j < kept ? characters[j] : uint16_t{32};
        int32_t shift = separation + width, offset = 0;
        if (j < frames && j < kept && proportional) {
            int32_t left = 0, right = 0;
            sprites.frameBounds(sprite, j, &left, &right);
            shift = separation + right - left;
            offset = -left;
        }
        g.x = g.y = 0;
        g.width = static_cast<int16_t>(j);
        g.height = static_cast<int16_t>(height);
        g.shift = static_cast<int16_t>(shift);
        g.offset = static_cast<int16_t>(offset);
        g.kerningCount = 0;
        if (j < kept && g.character != 32) widest = std::max(widest, shift);
    }
    if (!hasSpace) m_Glyphs[glyphCount - 1]->shift = static_cast<int16_t>(widest);
    m_LineHeight = height;
    std::stable_sort(m_Glyphs, m_Glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    m_First = m_Glyphs[0]->character;
    m_Last = m_First + glyphCount;
}
