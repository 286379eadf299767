// Text drawing: the text state (the selected font and the two alignments) and the back ends
// of the text built-ins. Each operation picks its font first (the selected one when it
// exists, else the built-in default font), splits the UTF-8 text into lines and places them
// by the alignments. Width < 0 means no wrapping; separation < 0 means the font's line height.
// Main thread only.
#pragma once
#include <cstdint>

class CFontKW;

struct TextState {
    int32_t font = -1;    // -1: the built-in default font
    int32_t halign = 0;   // 0 left, 1 centre, 2 right
    int32_t valign = 0;   // 0 top, 1 middle, 2 bottom
};
extern TextState g_TextState;

void GR_Text_SetFont(int32_t index);
void GR_Text_SetHAlign(int32_t align);
void GR_Text_SetVAlign(int32_t align);
// Font -1, alignments 0, draw colour black (alpha byte 255) and draw alpha 1 (game end).
void GR_Text_Reset();
// Deletes the default font, forgets the debug-font texture record, then as GR_Text_Reset.
void GR_Text_Shutdown();
// The font a text operation uses now.
CFontKW* GR_Text_Font();

int32_t GR_Text_Width(const char* text, int32_t separation, int32_t width);
int32_t GR_Text_Height(const char* text, int32_t separation, int32_t width);
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
void GR_Text_Draw_Transformed(float x, float y, const char* text, int32_t separation, int32_t width, float xScale,
                              float yScale, float angle);
void GR_Text_Draw_Colour(float x, float y, const char* text, int32_t separation, int32_t width, uint32_t c1,
                         uint32_t c2, uint32_t c3, uint32_t c4, double alpha);
void GR_Text_Draw_Transformed_Colour(float x, float y, const char* text, int32_t separation, int32_t width,
                                     float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                     uint32_t c4, double alpha);
