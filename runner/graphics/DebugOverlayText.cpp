// The overlay's bitmap-font text: glyphs of the debug font for the codes 32 to 136 drawn as
// textured triangles into the shared batch, tabs to the next multiple of 64, and printf-style
// texts formatted into a fixed buffer (cut at 2,047 characters; nothing is allocated).
#include "graphics/DebugOverlayText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/DebugFont.h"
#include "graphics/DebugOverlay.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// One buffer for every formatted text: a result of Format holds until the next call overwrites it,
// so it must be drawn or measured before then.
char s_Formatted[kOverlayTextMax + 1];
constexpr int32_t kCharactersPerPiece = kOverlayTextMax + 1;

// Answers the {x, y, width, height} entry, or null for a code the font lacks. Taking an unsigned
// char keeps bytes from 128 up from turning negative where char is signed.
const uint8_t* Glyph(unsigned char c) {
    if (c < kDebugFontFirst || c > kDebugFontLast) return nullptr;
    return kDebugFontGlyphs[c - kDebugFontFirst];
}

// Null for a null format; the text otherwise.
const char* Format(const char* format, va_list arguments) {
    if (format == nullptr) return nullptr;
    // Cuts an overlong text and still ends it with a null character.
    std::vsnprintf(s_Formatted, sizeof s_Formatted, format, arguments);
    return s_Formatted;
}

int32_t Draw(float x, float y, uint32_t colour, const char* text) {
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text, kOverlayTextMax);
}

}  // namespace KW_LOCAL
}  // namespace

// Walks the text with a pen, writing two triangles for each visible glyph. The pen moves the same
// way when there is no font record or no vertices could be had, so the answered width does not
// depend on whether anything was drawn.
int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                           int32_t maxChars) {
    using namespace KW_LOCAL;
    if (text == nullptr || maxChars <= 0) return 0;
    // Looks at no more than maxChars bytes, so a longer or unterminated buffer is not read past
    // that limit.
    const int32_t length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(maxChars)));
    // Swaps red and blue from script order to device order: 0xFF112233 becomes 0xFF332211, while
    // alpha and green stay.
    const uint32_t device = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
    GRTexture* font = DebugOverlay_FontRecord();
    float pen = static_cast<float>(static_cast<int32_t>(x));
    const float top = static_cast<float>(static_cast<int32_t>(y));
    // The vertices are reserved a piece of the text at a time (a formatted text is one piece)
    // and the characters that drew nothing give theirs back.
    for (int32_t first = 0; first < length; first += kCharactersPerPiece) {
        const int32_t count = std::min(length - first, kCharactersPerPiece);
        BatchVertex24* v = nullptr;
        // Six vertices for each character, the most a piece can need, since tabs, spaces and
        // unknown codes write none.
        if (font != nullptr) v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, font, 24, 6 * count));
        int32_t drawn = 0;
        for (int32_t i = first; i < first + count; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\t') {
                // Tab stops count from screen x 0, not from the start of the text: a pen at 65
                // goes to 128, and one at 64 stays, as 127 / 64 truncates to 1.
                pen = static_cast<float>(static_cast<int32_t>((pen + 63.0f) / 64.0f) * 64);
                continue;
            }
            const uint8_t* g = Glyph(c);
            if (g == nullptr) continue;
            const float advance = static_cast<float>(g[2]) * xScale;
            // A space moves the pen by its glyph's width but needs no triangles.
            if (c != ' ' && v != nullptr) {
                const float x2 = pen + advance, y2 = top + static_cast<float>(g[3]) * yScale;
                // The divisors are the font image's width and height, so they must change with
                // kDebugFontWidth and kDebugFontHeight.
                const float u1 = g[0] / 256.0f, v1 = g[1] / 128.0f;
                const float u2 = (g[0] + g[2]) / 256.0f, v2 = (g[1] + g[3]) / 128.0f;
                *v++ = BatchVertex24{pen, top, 0.7f, device, u1, v1};
                *v++ = BatchVertex24{x2, top, 0.7f, device, u2, v1};
                *v++ = BatchVertex24{x2, y2, 0.7f, device, u2, v2};
                *v++ = BatchVertex24{x2, y2, 0.7f, device, u2, v2};
                *v++ = BatchVertex24{pen, y2, 0.7f, device, u1, v2};
                *v++ = BatchVertex24{pen, top, 0.7f, device, u1, v1};
                ++drawn;
            }
            pen += advance;
        }
        // v moves on only when a glyph is written, so the unused vertices all lie at the end of
        // the reservation. "A B" reserves 18, writes 12 and gives back 6.
        if (v != nullptr && drawn < count) Graphics_UnallocVerts(6 * (count - drawn));
    }
    return static_cast<int32_t>(pen - x);
}

// Skips codes without a glyph just as the drawing does, so at scale 1 the sum agrees with the
// pen's travel for texts without tabs.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars) {
    if (text == nullptr) return 0;
    int32_t width = 0;
    for (int32_t i = 0; i < maxChars && text[i] != '\0'; ++i) {
        if (const uint8_t* g = KW_LOCAL::Glyph(static_cast<unsigned char>(text[i]))) width += g[2];
    }
    return width;
}

// The code of "@" is 64, inside the font's range, so the glyph is never null; its 15 pixels make a
// line of 17.
int32_t DebugOverlay_LineHeight() { return KW_LOCAL::Glyph('@')[3] + 2; }

int32_t DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const char* text = KW_LOCAL::Format(format, arguments);
    va_end(arguments);
    return text != nullptr ? KW_LOCAL::Draw(x, y, colour, text) : 0;
}

int32_t DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
    using namespace KW_LOCAL;
    va_list arguments;
    va_start(arguments, format);
    const char* text = Format(format, arguments);
    va_end(arguments);
    if (text == nullptr) return 0;
    // The four outline copies come first so that the text drawn last covers them. Each copy is a
    // full drawing call, five in all for one text.
    Draw(x - 1, y - 1, outline, text);
    Draw(x + 1, y - 1, outline, text);
    Draw(x - 1, y + 1, outline, text);
    Draw(x + 1, y + 1, outline, text);
    // The added 2 is the outline's one pixel on either side.
    return Draw(x, y, colour, text) + 2;
}

int32_t DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const char* text = KW_LOCAL::Format(format, arguments);
    va_end(arguments);
    if (text == nullptr) return 0;
    // For a width of 640 and a text 101 wide, x is 270; at 100 wide it is 270.5, which the drawing
    // truncates to 270. A text wider than the area starts left of 0.
    const float x = (width + 1.0f - static_cast<float>(DebugOverlay_TextWidth(text, kOverlayTextMax))) / 2.0f;
    return KW_LOCAL::Draw(x, y, colour, text);
}
