/*
 * Sets up and frees the font and text state around each test, and offers helpers that build a
 * fixed-width font and convert between 8-bit and 16-bit text.
 */
#include "TextFixture.h"

#include "graphics/DebugOverlay.h"
#include "graphics/FontSprites.h"
#include "graphics/TextDraw.h"

void TextTest::SetUp() {
    Graphics2DTest::SetUp();
    DebugOverlay_Init();
    Font_InitAndClear();
    GR_Text_Reset();
}

void TextTest::TearDown() {
    Font_Shutdown();
    GR_Text_Shutdown();
    Font_ResetSpriteServices();
    Graphics2DTest::TearDown();
}

CFontKW* MakeFixedFont(int32_t width, const std::vector<std::pair<char, int32_t>>& wide) {
    uint8_t table[95][4];
    for (int i = 0; i < 95; ++i) {
        table[i][0] = table[i][1] = 0;
        table[i][2] = static_cast<uint8_t>(width);
        table[i][3] = 1;
    }
    // Row 0 is the space, so 'W' (87) is row 55. Characters given here must lie in 32 to 126.
    for (const auto& [c, w] : wide) table[c - 32][2] = static_cast<uint8_t>(w);
    auto* font = new CFontKW();
    font->InitFromGlyphTable(table, 32, 126, -1);
    return font;
}

std::string Narrow(const uint16_t* text) {
    std::string out;
    for (; *text != 0; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

std::vector<uint16_t> Wide(const std::string& text) {
    std::vector<uint16_t> out(text.begin(), text.end());
    // Text readers such as Narrow stop at this zero.
    out.push_back(0);
    return out;
}
