/*
 * Measures and draws multi-line text with the font and alignments held in g_TextState. Each
 * measuring or drawing call splits its text afresh; for drawing, DrawPlain or DrawTransformed then
 * works out where each line begins and hands it to a callback that calls the matching draw method
 * of the font. The plain path shifts lines by whole units, while the transformed path keeps
 * fractions and turns the shifts by the angle. The colour variants take colours and alpha as
 * arguments; the others read the current draw colour and alpha.
 */
#include "graphics/TextDraw.h"

#include <algorithm>
#include <cmath>

#include "graphics/DebugOverlay.h"
#include "graphics/Font.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextLayout.h"

TextState g_TextState;

namespace {
namespace KW_LOCAL {

constexpr int32_t kAlignCentre = 1;
constexpr int32_t kAlignRight = 2;  // also bottom

// Only negative values are replaced: 0 is kept and puts all lines at the same height.
int32_t Separation(CFontKW* font, int32_t separation) {
    return separation < 0 ? font->GetLineHeight(nullptr) : separation;
}

// The lines' common layout of the transformed operations: the start and the step per line.
struct TransformedLayout {
    float x, y, stepX, stepY, s, c;
};

// The step is the downward direction turned by the angle and scaled by yScale. With separation 20
// and yScale 1, angle 0 steps by (0, 20) and angle 90 by about (20, 0), so the lines then follow
// each other to the right.
TransformedLayout LayOutTransformed(float x, float y, int32_t lines, int32_t separation, float yScale, float angle) {
    const float a = angle * 3.1415927f / 180.0f;
    TransformedLayout l{x, y, 0, 0, std::sin(a), std::cos(a)};
    l.stepX = l.s * yScale * static_cast<float>(separation);
    l.stepY = l.c * yScale * static_cast<float>(separation);
    const float n = static_cast<float>(lines);
    if (g_TextState.valign == kAlignCentre) {
        // Both axes move, because a turned block extends along both. Three lines with a step of
        // (0, 15) start 22.5 higher, where DrawPlain would move them by 22.
        l.x -= n * l.stepX * 0.5f;
        l.y -= n * l.stepY * 0.5f;
    } else if (g_TextState.valign == kAlignRight) {
        l.x -= n * l.stepX;
        l.y -= n * l.stepY;
    }
    return l;
}

float TransformedShift(CFontKW* font, const uint16_t* line, float xScale) {
    const float width = static_cast<float>(font->TextWidth(line));
    if (g_TextState.halign == kAlignCentre) return -(width * xScale * 0.5f);
    if (g_TextState.halign == kAlignRight) return -(width * xScale);
    return 0.0f;
}

// Lines of the plain operations, each with its alignment shift.
template <typename DrawLine>
void DrawPlain(float x, float y, const char* text, int32_t separation, int32_t width, DrawLine drawLine) {
    CFontKW* font = GR_Text_Font();
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    const int32_t sep = Separation(font, separation);
    const int32_t count = lines.Count();
    // Integer division keeps the shift whole: 3 lines at 15 give 45 / 2 = 22. Empty lines are part
    // of the count.
    if (g_TextState.valign == kAlignCentre) y -= static_cast<float>((sep * count) / 2);
    if (g_TextState.valign == kAlignRight) y -= static_cast<float>(sep * count);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t* line = lines.Line(i);
        // An empty line draws nothing, but y still advances below, so blank lines keep their
        // height.
        if (line[0] != 0) {
            const int32_t lineWidth = font->TextWidth(line);
            int32_t dx = 0;
            if (g_TextState.halign == kAlignCentre) dx = -(lineWidth / 2);
            if (g_TextState.halign == kAlignRight) dx = -lineWidth;
            drawLine(font, x + static_cast<float>(dx), y, line);
        }
        y += static_cast<float>(sep);
    }
}

template <typename DrawLine>
void DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                     float yScale, float angle, DrawLine drawLine) {
    CFontKW* font = GR_Text_Font();
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    TransformedLayout l = LayOutTransformed(x, y, lines.Count(), Separation(font, separation), yScale, angle);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        const uint16_t* line = lines.Line(i);
        const float dx = TransformedShift(font, line, xScale);
        // With y growing downward the text runs along (c, -s). At 90 degrees it runs upward, so a
        // shift of -10 puts the start 10 lower.
        if (line[0] != 0) drawLine(font, l.x + dx * l.c, l.y - dx * l.s, line);
        l.x += l.stepX;
        l.y += l.stepY;
    }
}

}  // namespace KW_LOCAL
}  // namespace

CFontKW* GR_Text_Font() {
    // Checked at each use, since the selected font may have gone since it was set. The stored
    // index is left alone, so it counts again once a font with that index exists.
    if (Font_Exists(g_TextState.font)) return Font_Data(g_TextState.font);
    Font_CreateDefault();
    return Font_Default();
}

void GR_Text_SetFont(int32_t index) {
    if (Font_Exists(index)) {
        g_TextState.font = index;
        return;
    }
    Font_CreateDefault();
    // An unknown index drops the earlier selection instead of keeping it.
    g_TextState.font = -1;
}

// Values other than 1 and 2 are stored as 0, so the layout code needs to test for those two only.
void GR_Text_SetHAlign(int32_t align) { g_TextState.halign = align == 1 || align == 2 ? align : 0; }

void GR_Text_SetVAlign(int32_t align) { g_TextState.valign = align == 1 || align == 2 ? align : 0; }

void GR_Text_Reset() {
    g_TextState = TextState{};
    GR_SetAlpha(1.0);
    GR_SetColour(0);
}

void GR_Text_Shutdown() {
    // Must come first, as its answer is passed on inverted: the overlay gets true when this
    // deletion did not free the record.
    const bool recordFreed = Font_DeleteDefault();
    DebugOverlay_ForgetFontRecord(!recordFreed);
    GR_Text_Reset();
}

// The unnamed parameter is the separation, which has no effect on the width. Without lines the
// answer is 0.
int32_t GR_Text_Width(const char* text, int32_t, int32_t width) {
    CFontKW* font = GR_Text_Font();
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) widest = std::max(widest, font->TextWidth(lines.Line(i)));
    return widest;
}

int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width) {
    CFontKW* font = GR_Text_Font();
    TStringList lines;
    Text_SplitLines(text, width, &lines, font);
    // Empty text splits into no lines; the formula below would then subtract one separation from
    // the line height.
    if (lines.Count() == 0) return 0;
    // Separations count only between lines: 3 lines with line height 16 and separation 20 give 16
    // + 20 * 2 = 56.
    return font->GetLineHeight(nullptr) + KW_LOCAL::Separation(font, separation) * (lines.Count() - 1);
}

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width) {
    const DebugOverlayScope bar(kBarText, "Text");
    // Read once, so all lines share the same colour and alpha. The callback may capture them by
    // reference because DrawPlain finishes with it before returning.
    const uint32_t colour = GR_GetColour();
    const double alpha = GR_GetAlpha();
    KW_LOCAL::DrawPlain(x, y, text, separation, width,
              [&](CFontKW* font, float lx, float ly, const uint16_t* line) { font->Draw(lx, ly, line, colour, alpha); });
}

void GR_Text_Draw_Colour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1,
                         uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
    // Each line receives all four colours, so they apply line by line and not across the whole
    // block.
    KW_LOCAL::DrawPlain(x, y, text, separation, width, [&](CFontKW* font, float lx, float ly, const uint16_t* line) {
        font->DrawColour(lx, ly, line, c1, c2, c3, c4, alpha);
    });
}

void GR_Text_Draw_Transformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                              float yScale, float angle) {
    const DebugOverlayScope bar(kBarText, "Text");
    const uint32_t colour = GR_GetColour();
    const double alpha = GR_GetAlpha();
    // The scales and angle are needed twice: the layout uses them to find where each line starts,
    // and the font's own call to draw the line from there.
    KW_LOCAL::DrawTransformed(x, y, text, separation, width, xScale, yScale, angle,
                    [&](CFontKW* font, float lx, float ly, const uint16_t* line) {
                        font->DrawTransformed(lx, ly, line, xScale, yScale, angle, colour, alpha);
                    });
}

void GR_Text_Draw_Transformed_Colour(float x, float y, const char* text, int32_t separation, int32_t width,
                                     float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                     uint32_t c4, double alpha) {
    KW_LOCAL::DrawTransformed(x, y, text, separation, width, xScale, yScale, angle,
                    [&](CFontKW* font, float lx, float ly, const uint16_t* line) {
                        font->DrawColourTransformed(lx, ly, line, xScale, yScale, angle, c1, c2, c3, c4, alpha);
                    });
}
