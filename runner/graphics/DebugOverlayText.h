// The debug overlay's text routines, which the audio engine's debug views use as well.
// Colours are in script order (red in the low byte, alpha in the top byte). Characters below
// 32 other than tab, and above 136, draw nothing and do not advance the pen.
#pragma once
#include <cstdint>

// Draws up to maxChars characters at (x, y) truncated to whole numbers, scaled; a tab moves
// the pen to the next multiple of 64 (one already on it stays). Answers the width drawn.
int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                           int32_t maxChars);
// The sum of the glyph widths of up to maxChars characters, without tabs or scale.
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars);
// The height of "@" plus 2.
int32_t DebugOverlay_LineHeight();

// Formatted texts (cut at 2,047 characters) at scale 1; a null format draws nothing and
// answers 0. Outlined: the outline colour at the four diagonal neighbours, then the text;
// answers the width + 2. Centred: across a width from x 0.
int32_t DebugOverlay_Print(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t DebugOverlay_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int32_t DebugOverlay_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
