// The overlay's menu: opened by a gesture of left-button releases over a 10 x 10 grid of the
// game area, closed by its "CLOSE" label (which locks its toggles again), and, once a second
// gesture unlocked them, toggles for the frame-rate bars and the audio view.
#include "graphics/DebugOverlayMenu.h"

#include <iterator>

#include "graphics/DebugOverlay.h"
#include "graphics/DebugOverlayText.h"
#include "graphics/GraphicsDevice.h"

namespace {
namespace KW_LOCAL {

// Corners of the grid, then its middle; then both top corners, both bottom corners, twice.
constexpr GestureCell kOpeningGesture[] = {
    {0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {9, 9, 1}, {5, 5, 1},
};
constexpr GestureCell kUnlockingGesture[] = {
    {0, 0, 1}, {9, 0, 1}, {0, 0, 1}, {9, 0, 1}, {0, 9, 1}, {9, 9, 1}, {0, 9, 1}, {9, 9, 1},
};
// Pins the step counts that the header states.
static_assert(std::size(kOpeningGesture) == 7 && std::size(kUnlockingGesture) == 8);

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

// Zeroes both sizes first, so a hook that writes nothing leaves 0, which DebugOverlay_GestureStep
// refuses before it divides.
void GameSize(int32_t* width, int32_t* height) {
    *width = *height = 0;
    DebugOverlay_Hooks().gameSize(width, height);
}

}  // namespace KW_LOCAL
}  // namespace

std::span<const GestureCell> DebugOverlay_OpeningGesture() { return KW_LOCAL::kOpeningGesture; }
std::span<const GestureCell> DebugOverlay_UnlockingGesture() { return KW_LOCAL::kUnlockingGesture; }

bool DebugOverlay_GestureStep(int32_t px, int32_t py, int32_t* progress, std::span<const GestureCell> pattern) {
    using namespace KW_LOCAL;
    int32_t gameWidth = 0, gameHeight = 0;
    GameSize(&gameWidth, &gameHeight);
    if (gameWidth <= 0 || gameHeight <= 0 || pattern.empty()) return false;
    // Scales the position to a cell number: in a game 1280 wide, x 640 gives column 5, x 1279
    // gives 9, and x 1280 gives 10, which the range check turns away.
    const auto gx = static_cast<int64_t>(static_cast<double>(px) / gameWidth * 10.0);
    const auto gy = static_cast<int64_t>(static_cast<double>(py) / gameHeight * 10.0);
    if (gx < 0 || gx > 9 || gy < 0 || gy > 9) return false;
    // The counter outlives a single call and is shared by patterns of different lengths, so a
    // value outside this one restarts it instead of indexing past its end.
    if (*progress < 0 || static_cast<size_t>(*progress) >= pattern.size()) *progress = 0;
    const GestureCell& step = pattern[static_cast<size_t>(*progress)];
    // With tolerance 1 a step at (9, 0) accepts columns 8 and 9 and rows 0 and 1. A miss is not
    // tried again as the first step, so the gesture has to begin with a fresh release.
    if (Distance(static_cast<int32_t>(gx), step.x) > step.tolerance ||
        Distance(static_cast<int32_t>(gy), step.y) > step.tolerance) {
        *progress = 0;
        return false;
    }
    if (static_cast<size_t>(++*progress) < pattern.size()) return false;
    *progress = 0;
    return true;
}

// The edges themselves are outside: the audio toggle's rectangle (10, 30, 64, 16) takes x 11 to 73
// and y 31 to 45.
bool DebugOverlay_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t width, int32_t height) {
    return px > x && px < x + width && py > y && py < y + height;
}

void DebugOverlay_HandleInput() {
    using namespace KW_LOCAL;
    int32_t mx = 0, my = 0;
    if (!DebugOverlay_Hooks().leftReleased(&mx, &my)) return;
    const int32_t backWidth = g_Display.backBufferWidth, backHeight = g_Display.backBufferHeight;
    int32_t w = backWidth, h = backHeight;
    // Without a current room the back buffer's size is put back, whatever the hook may have
    // written, and the mapping below changes nothing.
    if (!DebugOverlay_Hooks().roomPortSize(&w, &h)) {
        w = backWidth;
        h = backHeight;
    }
    // Maps window pixels to room or view pixels: with a back buffer 1280 wide and a port of 640,
    // mouse x 640 becomes 320. The product is taken in 64 bits so that it cannot overflow, and an
    // empty back buffer skips the division.
    const int32_t px = backWidth > 0 ? static_cast<int32_t>(static_cast<int64_t>(mx) * w / backWidth) : mx;
    const int32_t py = backHeight > 0 ? static_cast<int32_t>(static_cast<int64_t>(my) * h / backHeight) : my;

    int32_t& flags = *DebugOverlay_Hooks().flags();
    int32_t& progress = g_DebugOverlay.gestureProgress;
    // While the menu is hidden a release feeds the opening gesture and nothing else; returning
    // here keeps the click that completes it from also acting on the menu.
    if ((flags & kOverlayMenuShown) == 0) {
        if (DebugOverlay_GestureStep(px, py, &progress, kOpeningGesture)) flags |= kOverlayMenuShown;
        return;
    }
    int32_t gameWidth = 0, gameHeight = 0;
    GameSize(&gameWidth, &gameHeight);
    // The hit box of the "CLOSE" label, which DebugOverlay_DrawMenu prints at width - 80, 80; move
    // both together. For a width of 640 it takes x 561 to 623. The timing and audio bits stay set,
    // so those views go on after the menu closes.
    if (px > gameWidth - 80 && px < gameWidth - 16 && py >= 81 && py <= 95) {
        flags &= ~(kOverlayMenuShown | kOverlayUnlocked);
    }
    if ((flags & kOverlayUnlocked) != 0) {
        // Matches the "FPS" label printed at (10, 10), and the branch after it the "AUDIO" label
        // at (10, 30).
        if (px >= 11 && px <= 73 && py >= 11 && py <= 25) {
            flags ^= kOverlayTimings;
        } else if (DebugOverlay_PointInRect(px, py, 10, 30, 64, 16)) {
            flags ^= kOverlayAudio;
        }
    } else if (DebugOverlay_GestureStep(px, py, &progress, kUnlockingGesture)) {
        flags |= kOverlayUnlocked;
    }
}

void DebugOverlay_DrawMenu() {
    int32_t gameWidth = 0, gameHeight = 0;
    KW_LOCAL::GameSize(&gameWidth, &gameHeight);
    const float width = static_cast<float>(gameWidth);
    // A black strip of alpha 0xC0, about three quarters opaque, drawn first so that the labels lie
    // on top of it.
    DebugOverlay_FillRect(0.0f, 0.0f, width, 100.0f, 0xC0000000u);
    const DebugOverlayHooks& hooks = DebugOverlay_Hooks();
    DebugOverlay_PrintCentred(40.0f, width, 0xFFFFFFFFu, "Zuna Forge Runner v%d.%d(%d)[%s]%c", 1, 0, 999, "r32908",
                              hooks.objectMarker() ? '*' : ' ');
    // The game line is left out while the hook has no name to give.
    if (const char* name = hooks.gameName(); name != nullptr) {
        int32_t major = 0, minor = 0;
        hooks.gameVersion(&major, &minor);
        DebugOverlay_PrintCentred(54.0f, width, 0xFFFFFFFFu, "Game : %s v%d.%d", name, major, minor);
    }
    DebugOverlay_Print(width - 80.0f, 80.0f, 0xFFFFFFFFu, "CLOSE");
    const int32_t flags = *hooks.flags();
    // Until the second gesture is done the toggles are neither drawn here nor clickable in
    // DebugOverlay_HandleInput.
    if ((flags & kOverlayUnlocked) == 0) return;
    DebugOverlay_Print(10.0f, 10.0f, 0xFFFFFFFFu, (flags & kOverlayTimings) != 0 ? "FPS : ON" : "FPS : OFF");
    DebugOverlay_Print(10.0f, 30.0f, 0xFFFFFFFFu, (flags & kOverlayAudio) != 0 ? "AUDIO : ON" : "AUDIO : OFF");
}
