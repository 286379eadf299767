// The overlay menu's gestures: sequences of cells of a 10 x 10 grid over the game area, each
// matched within a tolerance in both directions. One progress counter serves both gestures.
#pragma once
#include <cstdint>
#include <span>

struct GestureCell {
    int32_t x, y, tolerance;
};

// Opens the menu (7 steps); unlocks its toggles (8 steps).
std::span<const GestureCell> DebugOverlay_OpeningGesture();
std::span<const GestureCell> DebugOverlay_UnlockingGesture();

// Feeds the release at (px, py) in game pixels to the pattern: a cell outside 0..9 changes
// nothing; a wrong cell starts over; true when the last step matched (progress back to 0).
bool DebugOverlay_GestureStep(int32_t px, int32_t py, int32_t* progress, std::span<const GestureCell> pattern);
