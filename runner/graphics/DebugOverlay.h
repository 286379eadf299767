// The debug overlay: it measures every frame (the frame rate behind fps_real and the lowest,
// highest and average whole rates logged at shutdown) from coloured timing bars that the frame,
// the step and the text drawing open and close, and, as its flags ask, draws those bars, the
// frame rate with the frame's texture changes and batch draws, a small menu opened by a
// gesture of left clicks, and the audio engine's debug views. It has its own bitmap font (the
// 256 x 128 debug-font texture, made once at graphics start; the built-in default font draws
// from it too) and the frame counter, advanced once at the end of every frame (glyph atlases
// compare their cells' last use with it). Main thread only, inside the frame's drawing.
#pragma once
#include <cstdint>

#include "core/Unbuilt.h"

struct GRTexture;

// Flag bits of DebugOverlayFlags.
constexpr int32_t kOverlayMenuShown = 0x01;
constexpr int32_t kOverlayTimings = 0x02;
constexpr int32_t kOverlayUnlocked = 0x08;
constexpr int32_t kOverlayAudio = 0x10;
constexpr int32_t kOverlayAudioSyncGroups = 0x20;

// The graphics core's bars (script order: red in the low byte, alpha in the top byte): the
// whole frame, and each text drawing call (drawn invisible).
constexpr uint32_t kBarTotal = 0xFF000080u;
constexpr uint32_t kBarText = 0x00FFFF00u;

constexpr int32_t kOverlayMaxBars = 1024;
constexpr int32_t kOverlayMaxOpen = 20;
// Formatted texts are cut to this many characters.
constexpr int32_t kOverlayTextMax = 2047;

struct TimingBar {
    uint64_t start;
    uint64_t end;
    uint32_t colour;
    const char* name;  // a constant text; kept, not copied
    bool open;
};

// The frame's bars and the run's frame statistics (read by tests and the shutdown log).
struct DebugOverlayState {
    TimingBar bars[kOverlayMaxBars];
    int32_t barCount = 0;
    // Every push still open is counted; only the first kOverlayMaxOpen are stacked (a bar
    // index, or -1 for a push past the bar limit), so pushes and pops stay paired.
    int32_t stack[kOverlayMaxOpen];
    int64_t depth = 0;
    uint64_t frameStart = 0;
    bool frameReset = false;
    float frameRate = 0.0f;
    int64_t framesMeasured = 0;
    int32_t minFPS = 2147483647;
    int32_t maxFPS = -2147483647 - 1;
    int32_t avgFPS = 30;
    int32_t gestureProgress = 0;
};
extern DebugOverlayState g_DebugOverlay;

// Defaults of the hooks below: what holds when there is no game around the graphics.
uint64_t DebugOverlay_SteadyClock();
int32_t* DebugOverlay_OwnFlags();
void DebugOverlay_BackBufferSize(int32_t* width, int32_t* height);
bool DebugOverlay_NoPlace(int32_t* x, int32_t* y);
const char* DebugOverlay_NoGameName();
void DebugOverlay_NoVersion(int32_t* major, int32_t* minor);
bool DebugOverlay_Never();

// What the overlay reads of its neighbours; the program's start-up installs every entry. The
// defaults: the steady clock, flags of the overlay's own, the back buffer as the game area,
// no pointer release, no room, no header loaded, no object marked and no debugger link (never
// paused). The audio views raise the error naming their entry until the audio engine
// installs them.
struct DebugOverlayHooks {
    // The runner's clock in microseconds.
    uint64_t (*clock)() = DebugOverlay_SteadyClock;
    // DebugOverlayFlags.
    int32_t* (*flags)() = DebugOverlay_OwnFlags;
    // The width and height of the game's drawing area.
    void (*gameSize)(int32_t* width, int32_t* height) = DebugOverlay_BackBufferSize;
    // True when the left button was released in this frame, with the frame's mouse position
    // in window pixels.
    bool (*leftReleased)(int32_t* x, int32_t* y) = DebugOverlay_NoPlace;
    // The size the pointer maps to: view 0's port when the current room has views enabled and
    // view 0 visible, else the room's size; false when no room is current.
    bool (*roomPortSize)(int32_t* width, int32_t* height) = DebugOverlay_NoPlace;
    // The general header's game name (null before it is loaded) and the options' version.
    const char* (*gameName)() = DebugOverlay_NoGameName;
    void (*gameVersion)(int32_t* major, int32_t* minor) = DebugOverlay_NoVersion;
    // True when an object's sprite word carried the marker bit.
    bool (*objectMarker)() = DebugOverlay_Never;
    // True while the remote debugger holds the game paused.
    bool (*debuggerPaused)() = DebugOverlay_Never;
    // The audio engine's debug view and its sync-group view.
    void (*drawAudio)() = Unbuilt<"DebugOverlay_Hooks().drawAudio">{};
    void (*drawAudioSyncGroups)() = Unbuilt<"DebugOverlay_Hooks().drawAudioSyncGroups">{};
};
DebugOverlayHooks& DebugOverlay_Hooks();
// Every entry back to its default.
void DebugOverlay_ResetHooks();

// Graphics start: the font texture (unless held already), depth 0, reset flag off.
void DebugOverlay_Init();
// The frame's bar store afresh: opens "Total" and zeroes the texture-change and batch-draw
// counters.
void DebugOverlay_Reset();
void DebugOverlay_PushTimer(uint32_t colour, const char* name);
void DebugOverlay_PopTimer();
// A bar open for the life of the object.
class DebugOverlayScope {
public:
    DebugOverlayScope(uint32_t colour, const char* name) { DebugOverlay_PushTimer(colour, name); }
    ~DebugOverlayScope() { DebugOverlay_PopTimer(); }
    DebugOverlayScope(const DebugOverlayScope&) = delete;
    DebugOverlayScope& operator=(const DebugOverlayScope&) = delete;
};
// Closes every open bar, measures the frame, handles the menu's input, draws what the flags
// ask and advances the frame counter.
void DebugOverlay_EndFrame();

// The last frame's rate (fps_real) and the run's statistics.
float DebugOverlay_FrameRate();
void DebugOverlay_FrameRateStats(int32_t* minFps, int32_t* maxFps, int32_t* avgFps);
// Puts the bar store, statistics and menu progress back to their start (tests, a new run).
void DebugOverlay_ResetStatistics();

// Screen-space drawing over the back buffer, undone afterwards (the virtual keys draw inside).
void DebugOverlay_SaveRenderState();
void DebugOverlay_RestoreRenderState();
// An untextured strip; the colour in device order.
void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour);

int64_t DebugOverlay_FrameNumber();
// The record, or null before DebugOverlay_Init or after it was forgotten.
GRTexture* DebugOverlay_FontRecord();
// Forgets the record (the text shutdown); a record that no texture slot took is freed here.
void DebugOverlay_ForgetFontRecord(bool freeRecord);
// Installs the overlay's entries of the graphics services (start, frame reset and end, the
// frame-rate statistics).
void DebugOverlay_InstallServices();

// Internal to the end of frame; visible for tests.
void DebugOverlay_MeasureFrame();
void DebugOverlay_DrawTimings();
void DebugOverlay_HandleInput();
void DebugOverlay_DrawMenu();
bool DebugOverlay_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t width, int32_t height);
