/*
 * Closes each frame for the overlay: it measures, reads the pointer, then draws what the flag bits
 * ask between saving and restoring the render state. The font record, the frame counter and the
 * hook table live here, and the other overlay sources reach them through accessors.
 * DebugOverlay_Init has to run before text can show, since it makes the font texture.
 * DebugOverlay_InstallServices hands the start, reset, end and statistics entries to the graphics
 * services.
 */
#include "graphics/DebugOverlay.h"

#include <chrono>
#include <vector>

#include "graphics/DebugFont.h"
#include "graphics/DebugOverlayText.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

GRTexture* s_FontRecord = nullptr;
int64_t s_FrameNumber = 0;
int32_t s_OwnFlags = 0;

DebugOverlayHooks s_Hooks;

}  // namespace KW_LOCAL
}  // namespace

uint64_t DebugOverlay_SteadyClock() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Hands out the address, so the menu can flip bits in place through the flags hook.
int32_t* DebugOverlay_OwnFlags() { return &KW_LOCAL::s_OwnFlags; }

void DebugOverlay_BackBufferSize(int32_t* width, int32_t* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

bool DebugOverlay_NoPlace(int32_t*, int32_t*) { return false; }
const char* DebugOverlay_NoGameName() { return nullptr; }

void DebugOverlay_NoVersion(int32_t* major, int32_t* minor) { *major = *minor = 0; }

bool DebugOverlay_Never() { return false; }

DebugOverlayHooks& DebugOverlay_Hooks() { return KW_LOCAL::s_Hooks; }

void DebugOverlay_ResetHooks() { KW_LOCAL::s_Hooks = DebugOverlayHooks{}; }

void DebugOverlay_Init() {
    g_DebugOverlay.depth = 0;
    g_DebugOverlay.frameReset = false;
    // Depth and the reset flag are cleared on every call, but a record still held is kept, so a
    // repeated start makes no second texture.
    if (KW_LOCAL::s_FontRecord != nullptr) return;
    // White texels with the coverage as alpha, in the device's blue, green, red, alpha order.
    std::vector<uint32_t> pixels(static_cast<size_t>(kDebugFontWidth) * kDebugFontHeight);
    // A coverage byte of 0x80 becomes 0x80FFFFFF.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (static_cast<uint32_t>(kDebugFontCoverage[i]) << 24) | 0xFFFFFFu;
    KW_LOCAL::s_FontRecord = GR_D3D_TextureFromPixels(pixels.data(), kDebugFontWidth, kDebugFontHeight, nullptr);
}

void DebugOverlay_EndFrame() {
    DebugOverlay_MeasureFrame();
    DebugOverlay_HandleInput();
    DebugOverlay_SaveRenderState();
    // Read after the input was handled, so a click that opens the menu or flips a toggle shows in
    // this same frame.
    const int32_t flags = *DebugOverlay_Hooks().flags();
    if ((flags & kOverlayTimings) != 0) {
        DebugOverlay_DrawTimings();
        DebugOverlay_PrintOutlined(0.0f, 0.0f, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)",
                                   static_cast<int32_t>(g_DebugOverlay.frameRate),
                                   static_cast<int32_t>(g_TextureSwapCount), static_cast<int32_t>(g_BatchDrawCount));
    }
    if ((flags & kOverlayMenuShown) != 0) DebugOverlay_DrawMenu();
    if ((flags & kOverlayAudio) != 0) DebugOverlay_Hooks().drawAudio();
    if ((flags & kOverlayAudioSyncGroups) != 0) DebugOverlay_Hooks().drawAudioSyncGroups();
    DebugOverlay_RestoreRenderState();
    g_DebugOverlay.frameReset = false;
    // Advanced last, so everything drawn above still sees this frame's number.
    ++KW_LOCAL::s_FrameNumber;
}

int64_t DebugOverlay_FrameNumber() { return KW_LOCAL::s_FrameNumber; }

GRTexture* DebugOverlay_FontRecord() { return KW_LOCAL::s_FontRecord; }

void DebugOverlay_ForgetFontRecord(bool freeRecord) {
    // Without freeRecord the texture lives on with whoever took it; the pointer is dropped either
    // way, and a later DebugOverlay_Init makes a new one.
    if (freeRecord) GR_D3D_FreeTexture(KW_LOCAL::s_FontRecord);
    KW_LOCAL::s_FontRecord = nullptr;
}

void DebugOverlay_InstallServices() {
    GraphicsServices& s = Graphics_Services();
    s.debugOverlayInit = DebugOverlay_Init;
    s.debugOverlayReset = DebugOverlay_Reset;
    s.debugOverlayEndFrame = DebugOverlay_EndFrame;
    s.frameRateStats = DebugOverlay_FrameRateStats;
}
