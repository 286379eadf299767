// What the graphics core keeps of the debug overlay: the debug-font texture record (made
// once at graphics start from the built-in default font's image; the default font draws from
// it) and the frame counter, advanced once at the end of every frame (glyph atlases compare
// their cells' last use with it). Main thread only.
#pragma once
#include <cstdint>

struct GRTexture;

// Makes the 256 x 128 debug-font texture record unless it is held already.
void DebugOverlay_Init();
// Advances the frame counter (the frame end).
void DebugOverlay_EndFrame();
int64_t DebugOverlay_FrameNumber();
// The record, or null before DebugOverlay_Init or after it was forgotten.
GRTexture* DebugOverlay_FontRecord();
// Forgets the record (the text shutdown); a record that no texture slot took is freed here.
void DebugOverlay_ForgetFontRecord(bool freeRecord);
// Installs the overlay's start and frame-end entries of the graphics services.
void DebugOverlay_InstallServices();
