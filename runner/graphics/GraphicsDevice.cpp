/*
 * Creates, resets and destroys the one graphics device, and runs the frame, viewport, clear and
 * display-mode work around it. GR_D3D_Init builds everything through Display_InitDevice; after
 * that each frame goes through Start_Frame and End_Frame, and GR_Shutdown takes it all down. The
 * state is shared in g_Display: setters for synchronisation and antialiasing only record a wish
 * there, and Display_ResetDevice carries it to the device. Other subsystems are reached through
 * the hooks of Graphics_Services, which are tested for null before each call. Batched vertices
 * have to be flushed before a target, viewport or clear changes what they would be drawn with.
 */
#include "graphics/GraphicsDevice.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/OSDisplay.h"
#include "platform/window/OSWindow.h"

DisplayState g_Display;
// Borrowed from s_Device, which owns the object. It is set once creation has succeeded and nulled
// before the deletion, so a null here means there is no device to draw with.
GfxDevice* g_pGfxDevice = nullptr;

// Forces software vertex processing in Display_InitDevice even when the option flags do not ask
// for it.
bool g_OptionSoftware = false;
bool g_OptionIntel = false;
// Skips only the adapter name test of Display_DetectIntelAdapter; g_OptionIntel still takes effect
// with it.
bool g_OptionVanillaGfx = false;
// While false, Display_MouseSet leaves the pointer alone.
bool g_SharedWindowFocus = true;
bool g_SharedFullscreen = false;

namespace {
namespace KW_LOCAL {

// Released only by GR_D3D_Release: a device must not outlive the window system at exit.
GfxDevice* s_Device = nullptr;
std::string s_GameName;

int64_t NowMicroseconds() {
    // The steady clock cannot be set back, so the difference of two readings is never negative.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The window's client size; off-screen, the back buffer's.
void ClientSize(int32_t* width, int32_t* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
    // The back buffer size is already in place and is overwritten only when there is a window to
    // ask.
    if (g_Display.window != nullptr) OSWindow_GetSize(width, height);
}

// The display of the device's window (the first without one).
int32_t WindowDisplay() { return g_Display.window != nullptr ? OSDisplay_OfWindow() : 0; }

// The mode the window's display shows now (a mode the game switched to counts as the desktop's).
bool DesktopMode(OSDisplayMode* mode) { return OSDisplay_CurrentMode(WindowDisplay(), mode); }

// The mode lists come from the memory manager and the record array from new[], so each is freed in
// its own way. Pointer and count are reset afterwards, which lets enumeration and release both
// call this in any order.
void FreeAdapters() {
    for (int32_t i = 0; i < g_Display.adapterCount; ++i) {
        if (g_Display.adapters[i].modes != nullptr) MEM_FREE(g_Display.adapters[i].modes);
    }
    delete[] g_Display.adapters;
    g_Display.adapters = nullptr;
    g_Display.adapterCount = 0;
}

void SetPresentationSettings(int32_t width, int32_t height) {
    PresentParameters& p = g_Display.present;
    // Starting from a fresh record drops what an earlier attempt changed. The fullscreen,
    // alternateSync and vsyncWanted values must already be decided, because the fields below are
    // derived from them.
    p = PresentParameters{};
    p.backBufferWidth = static_cast<uint32_t>(width);
    p.backBufferHeight = static_cast<uint32_t>(height);
    p.backBufferCount = g_Display.alternateSync ? 2 : 1;
    p.multiSampleType = 0;
    p.swapEffect = g_Display.alternateSync ? kSwapEffectFlipEx : kSwapEffectCopy;
    p.deviceWindow = g_Display.window;
    p.windowed = !g_Display.fullscreen;
    p.presentationInterval = Display_PresentationInterval();
}

GfxDevice* CreateDevice() {
    // Of the present parameters only the back buffer size is passed on. The caller takes over
    // ownership, and GR_D3D_Release deletes the device.
    return GfxDevice_Create(g_Display.window, g_Display.present.backBufferWidth, g_Display.present.backBufferHeight)
        .release();
}

// Saved state around the quad that stands for a clear.
struct ManualClearState {
    GfxMatrix world, view, projection;
    GfxProgram* program = nullptr;
    GfxViewport viewport;
};

// Clears by drawing a quad over the whole viewport, with write masks picking colour and depth. The
// caller has to flush the batch first, since the quad goes through the same vertex batch, and the
// states, transforms, targets and program changed here are put back at the end.
void ManualClear(uint32_t deviceColour, float depth, uint32_t flags) {
    GfxDevice& d = *g_pGfxDevice;
    GfxTexture* targets[GFX_MAX_RENDER_TARGETS] = {};
    int32_t targetCount = 0;
    for (uint32_t i = 0; i < g_Display.maxRenderTargets && i < GFX_MAX_RENDER_TARGETS; ++i) {
        targets[i] = d.GetRenderTarget(i);
        // The count is the highest bound slot plus one, so gaps survive: targets in slots 0 and 2
        // give 3, and the empty slot 1 is skipped when drawing.
        if (targets[i] != nullptr) targetCount = static_cast<int32_t>(i) + 1;
    }
    GfxTexture* depthOwner = d.GetDepthStencil();

    ManualClearState saved;
    d.GetTransform(GFX_TS_WORLD, &saved.world);
    d.GetTransform(GFX_TS_VIEW, &saved.view);
    d.GetTransform(GFX_TS_PROJECTION, &saved.projection);
    saved.viewport = d.GetViewport();
    // Saved before the first change below; RestoreStates undoes them together once the quads have
    // been flushed.
    RenderStateCache::SaveStates();
    saved.program = d.GetProgram();
    d.SetProgram(nullptr);

    // Direct3D writes depth only while the depth test is on, so the test is enabled here and the
    // write mask further down decides whether depth changes.
    RenderStateCache::SetRenderState(RS_ZENABLE, 1);
    RenderStateCache::SetRenderState(RS_ZFUNC, 8);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, 0);
    RenderStateCache::SetRenderState(RS_LIGHTING, 0);
    RenderStateCache::SetRenderState(RS_CULLMODE, 0);
    // The value 15 opens all four colour channels; 0 keeps the colours when only depth is being
    // cleared.
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, (flags & GFX_CLEAR_TARGET) != 0 ? 15u : 0u);
    RenderStateCache::SetRenderState(RS_ZWRITEENABLE, (flags & GFX_CLEAR_ZBUFFER) != 0 ? 1u : 0u);

    // With identity transforms the corners at -1 and 1 are the edges of the viewport, whatever
    // camera was set.
    const GfxMatrix identity = GfxMatrix_Identity();
    d.SetTransform(GFX_TS_WORLD, identity);
    d.SetTransform(GFX_TS_VIEW, identity);
    d.SetTransform(GFX_TS_PROJECTION, identity);

    const bool several = targetCount > 1;
    for (int32_t i = 0; i < targetCount; ++i) {
        if (targets[i] == nullptr) continue;
        // With several targets each one is drawn alone in slot 0. Depth is attached only for the
        // first slot, so it is written once and the other targets are drawn without it. The
        // viewport is set again after each switch so the quad covers the saved area.
        if (several) {
            for (int32_t slot = 1; slot < GFX_MAX_RENDER_TARGETS; ++slot) d.SetRenderTarget(slot, nullptr);
            d.SetRenderTarget(0, targets[i]);
            d.SetDepthStencil(i == 0 ? depthOwner : nullptr);
            d.SetViewport(saved.viewport);
        }
        // Three floats and a 32-bit colour make the 16 bytes of a vertex. When no room is given,
        // the quad is left out and the restoring below still takes place.
        auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLESTRIP, nullptr, 16, 4));
        if (v != nullptr) {
            v[0] = {-1.0f, -1.0f, depth, deviceColour};
            v[1] = {-1.0f, 1.0f, depth, deviceColour};
            v[2] = {1.0f, -1.0f, depth, deviceColour};
            v[3] = {1.0f, 1.0f, depth, deviceColour};
        }
        // The quad has to be drawn before the next turn binds another target or the states are
        // restored.
        GraphicsFlush();
    }
    if (several) {
        // Puts the targets back in their slots, empty ones included, then the depth and viewport
        // that belong to them.
        d.SetRenderTarget(0, targets[0]);
        for (int32_t slot = 1; slot < targetCount; ++slot) d.SetRenderTarget(slot, targets[slot]);
        d.SetDepthStencil(depthOwner);
        d.SetViewport(saved.viewport);
    }
    RenderStateCache::RestoreStates();
    d.SetTransform(GFX_TS_WORLD, saved.world);
    d.SetTransform(GFX_TS_VIEW, saved.view);
    d.SetTransform(GFX_TS_PROJECTION, saved.projection);
    d.SetProgram(saved.program);
}

void PumpOnce() { OSWindow_PumpEvents(); }

void SetView(float x, float y, float w, float h) {
    if (Graphics_Services().setView != nullptr) Graphics_Services().setView(x, y, w, h, 0.0f);
}

}  // namespace KW_LOCAL
}  // namespace

void Display_SetGameName(const char* name) { KW_LOCAL::s_GameName = name != nullptr ? name : ""; }

uint32_t Display_PresentationInterval() {
    // Alternate synchronisation overrides the vsync wish; without it the wish picks between the
    // default and the immediate interval.
    if (g_Display.alternateSync) return kPresentIntervalOne;
    return g_Display.vsyncWanted ? kPresentIntervalDefault : kPresentIntervalImmediate;
}

// ---- Start-up --------------------------------------------------------------------------

void Display_ApplyStartupMode(bool setMode, int32_t depthCode, int32_t sizeCode, int32_t frequencyCode) {
    if (!setMode) return;
    static const int32_t kSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    static const int32_t kFrequencies[] = {60, 70, 85, 100, 120};
    // Codes outside the tables become -1. Size code 3, frequency code 1 and depth code 2 ask for
    // 800 x 600 at 60 Hz in 32 bits.
    const int32_t depth = depthCode == 1 ? 16 : depthCode == 2 ? 32 : -1;
    int32_t width = -1, height = -1, frequency = -1;
    if (sizeCode >= 1 && sizeCode <= 6) {
        width = kSizes[sizeCode - 1][0];
        height = kSizes[sizeCode - 1][1];
    }
    if (frequencyCode >= 1 && frequencyCode <= 5) frequency = kFrequencies[frequencyCode - 1];
    Display_SetMode(width, height, frequency, depth);
}

bool GR_D3D_Init(OSWindowHandle* window, int32_t width, int32_t height, uint32_t optionFlags) {
    g_Display.window = window;
    // Without a window the device draws off-screen, at the size asked for and in 32 bits.
    int32_t clientWidth = width, clientHeight = height;
    if (window != nullptr) KW_LOCAL::ClientSize(&clientWidth, &clientHeight);
    // The screen is never larger than the client area: 1024 x 768 asked for in an 800 x 600 window
    // gives 800 x 600.
    g_Display.screenWidth = std::min(width, clientWidth);
    g_Display.screenHeight = std::min(height, clientHeight);

    const int32_t bits = window != nullptr ? Display_GetColourDepth() : 32;
    // Display_GetColourDepth answers -1 when the mode cannot be read, so that case is refused here
    // too.
    if (bits != 16 && bits != 32) {
        const char* text =
            "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your "
            "display properties and run again.";
        if (Graphics_Services().showMessageBox != nullptr) {
            Graphics_Services().showMessageBox(text);
        } else {
            Display_MessageBox(text);
        }
        return false;
    }
    // The steps after this one need the device, the back buffer size and the render target count
    // that this call fills in.
    if (!Display_InitDevice(window, g_Display.screenWidth, g_Display.screenHeight, optionFlags)) return false;

    if (Graphics_Services().setWorldIdentity != nullptr) Graphics_Services().setWorldIdentity();
    if (Graphics_Services().textureFreeArray != nullptr) Graphics_Services().textureFreeArray();
    RenderStateCache::Reset();
    GR_Reset2DState();
    GR_D3D_Clear(0, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL);

    GR_SetPort(0, 0, g_Display.backBufferWidth, g_Display.backBufferHeight);
    KW_LOCAL::SetView(0.0f, 0.0f, static_cast<float>(g_Display.backBufferWidth), static_cast<float>(g_Display.backBufferHeight));

    g_Display.frameDepth = 0;
    if (Graphics_Services().debugOverlayInit != nullptr) Graphics_Services().debugOverlayInit();

    // One white texel is made and kept until GR_Shutdown. The index records which way it was made:
    // the texture service gives a real one, while -1 means the record is owned here and must be
    // freed directly.
    if (g_Display.whiteTexture == nullptr) {
        const uint32_t white = 0xFFFFFFFFu;
        if (Graphics_Services().textureCreate != nullptr) {
            GRTexture* record = nullptr;
            g_Display.whiteTextureIndex = Graphics_Services().textureCreate(1, 1, &white, 4, &record);
            g_Display.whiteTexture = record;
        } else {
            g_Display.whiteTextureIndex = -1;
            g_Display.whiteTexture = GR_D3D_TextureFromPixels(&white, 1, 1, nullptr);
        }
    }
    return true;
}

void Display_EnumerateModes() {
    // The old list goes first, so enumerating again does not leak it; with no displays the list
    // then stays empty.
    KW_LOCAL::FreeAdapters();
    const int32_t displays = OSDisplay_Count();
    if (displays <= 0) return;
    g_Display.adapters = new AdapterRecord[static_cast<size_t>(displays)];
    int32_t kept = 0;
    for (int32_t i = 0; i < displays; ++i) {
        AdapterRecord& a = g_Display.adapters[kept];
        a = AdapterRecord{};
        a.index = i;
        a.masterOrdinal = i;
        std::snprintf(a.deviceName, sizeof(a.deviceName), "%s", OSDisplay_Name(i).c_str());
        std::snprintf(a.description, sizeof(a.description), "%s", g_Display.adapterDescription.c_str());
        OSDisplayMode desktop;
        int32_t x = 0, y = 0, w = 0, h = 0;
        // When the mode or the bounds cannot be read, the desktop fields keep the values of a
        // fresh record.
        if (OSDisplay_CurrentMode(i, &desktop) && OSDisplay_Bounds(i, &x, &y, &w, &h)) {
            a.desktopX = x;
            a.desktopY = y;
            a.desktopWidth = desktop.width;
            a.desktopHeight = desktop.height;
            a.desktopBits = desktop.bitsPerPixel;
            a.desktopRefresh = desktop.refreshRate;
        }
        const int32_t modes = OSDisplay_ModeCount(i);
        auto usable = [](const OSDisplayMode& mode) { return mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32; };
        // Two passes: the first counts usable modes to size the block, the second fills it. The
        // second stops at the count and stores how many it wrote, so a display whose answers
        // change in between cannot overrun the block.
        uint32_t count = 0;
        for (int32_t m = 0; m < modes; ++m) {
            OSDisplayMode mode;
            if (OSDisplay_Mode(i, m, &mode) && usable(mode)) ++count;
        }
        if (count > 0) {
            a.modes = static_cast<DisplayModeRecord*>(MEM_ALLOC(sizeof(DisplayModeRecord) * count));
            uint32_t n = 0;
            for (int32_t m = 0; m < modes && n < count; ++m) {
                OSDisplayMode mode;
                if (!OSDisplay_Mode(i, m, &mode) || !usable(mode)) continue;
                // The record is packed, so values are clamped to their fields instead of wrapping:
                // a 360 Hz mode is stored as 255. The mode's own index is kept because skipped
                // modes make it differ from the position here.
                a.modes[n++] = DisplayModeRecord{static_cast<uint16_t>(std::clamp(mode.width, 0, 65535)),
                                                 static_cast<uint16_t>(std::clamp(mode.height, 0, 65535)),
                                                 static_cast<uint8_t>(mode.bitsPerPixel),
                                                 static_cast<uint8_t>(std::clamp(mode.refreshRate, 0, 255)),
                                                 static_cast<uint16_t>(m), i};
            }
            a.modeCount = n;
        }
        // Bit 0 marks a desktop taller than wide, such as 1080 x 1920.
        if (a.desktopWidth < a.desktopHeight) a.flags |= 1;
        ++kept;
    }
    g_Display.adapterCount = kept;
}

int32_t Display_FindMode(int32_t width, int32_t height) {
    // Only the first adapter is searched; -1 means it is missing or has no modes.
    if (g_Display.adapterCount < 1 || g_Display.adapters[0].modeCount == 0) return -1;
    const AdapterRecord& a = g_Display.adapters[0];
    int32_t best = -1;
    // Ranks by enough height, then nearest pixel count, then 32 bits, then refresh rate nearest
    // 60. For 1280 x 720, the mode 1024 x 768 is 135168 pixels off and beats 1920 x 1080, which is
    // 1152000 off, although it is narrower than asked. A 1280 x 600 mode loses to both because it
    // is too low.
    auto better = [&](const DisplayModeRecord& m, const DisplayModeRecord& b) {
        const bool mTall = m.height >= height, bTall = b.height >= height;
        if (mTall != bTall) return mTall;
        const int64_t want = static_cast<int64_t>(width) * height;
        const int64_t dm = std::llabs(static_cast<int64_t>(m.width) * m.height - want);
        const int64_t db = std::llabs(static_cast<int64_t>(b.width) * b.height - want);
        if (dm != db) return dm < db;
        if ((m.bitsPerPixel == 32) != (b.bitsPerPixel == 32)) return m.bitsPerPixel == 32;
        return std::abs(m.refreshRate - 60) < std::abs(b.refreshRate - 60);
    };
    for (uint32_t i = 0; i < a.modeCount; ++i) {
        // The comparison is strict, so of two equal modes the earlier one stays.
        if (best < 0 || better(a.modes[i], a.modes[best])) best = static_cast<int32_t>(i);
    }
    return best;
}

void Display_DetectIntelAdapter() {
    if (!g_OptionVanillaGfx) {
        std::string lowered = g_Display.adapterDescription.substr(0, 511);
        // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
        // above 127 can be.
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lowered.find("intel") != std::string::npos) {
            g_Display.manualClears = true;
            g_Display.oneBatchPerBuffer = true;
            LOG("Switching to manual clears\n");
        }
    }
    // Stands outside the name test, so the option works on any adapter. Neither path sets the two
    // switches back to false, and manualClears sends GR_D3D_Clear through ManualClear.
    if (g_OptionIntel) {
        g_Display.manualClears = true;
        g_Display.oneBatchPerBuffer = true;
    }
}

bool Display_InitDevice(OSWindowHandle* window, int32_t width, int32_t height, uint32_t optionFlags) {
    using namespace KW_LOCAL;
    // Must come before the fields below are filled, since the release also resets part of
    // g_Display and frees the adapter list.
    if (s_Device != nullptr) GR_D3D_Release();  // started again: the old device goes first
    g_Display.window = window;
    g_Display.optionFlags = optionFlags;
    g_Display.fullscreen = (optionFlags & kOptionFullscreen) != 0;
    // No desktop window manager library on this platform: plain Direct3D 9 rules apply,
    // and alternate synchronisation is off.
    if (g_Display.plain9) g_Display.alternateSync = false;

    g_Display.vsyncWanted = (optionFlags & kOptionVSync) != 0;
    g_Display.interpolationDefault = (optionFlags & kOptionInterpolate) != 0;
    for (bool& flag : g_DrawState.interpolation) flag = g_Display.interpolationDefault;
    const bool software = (optionFlags & kOptionSoftwareVertexProcessing) != 0 || g_OptionSoftware;
    g_Display.behaviourFlags = software ? 0x22u : 0x42u;
    g_Display.keepAspect = (optionFlags & kOptionKeepAspect) != 0;

    LOG("Create D3D9 interface\n");
    LOG("Enumerate Adapters\n");
    Display_EnumerateModes();
    Display_FindMode(width, height);

    // The window returns to the asked-for size when full screen ends.
    g_Display.windowedWidth = width;
    // Saved before full screen replaces width and height with the desktop size below, so the
    // asked-for size is not lost.
    g_Display.windowedHeight = height;
    if (g_Display.fullscreen && g_Display.adapterCount > 0) {
        width = g_Display.adapters[0].desktopWidth;
        height = g_Display.adapters[0].desktopHeight;
    }
    LOG("Selected Resolution: %dx%d\n", width, height);
    LOG("Prepare to create device\n");

    // The device starts without multisampling; a level set later takes effect in
    // Display_ResetDevice.
    g_Display.multisampleLevel = 0;
    SetPresentationSettings(width, height);
    g_SharedFullscreen = g_Display.fullscreen;
    // The window changes before the device is created on it.
    if (g_Display.fullscreen && window != nullptr) OSWindow_SetFullscreen(true);

    LOG("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
        software ? "Software vertex processing" : "Hardware vertex processing");
    s_Device = CreateDevice();
    // Up to three attempts are made. The second drops alternate synchronisation and rebuilds the
    // settings, because the buffer count, swap effect and interval all follow from it: two buffers
    // with FlipEx become one with Copy. The last records a 16-bit depth format, the Discard effect
    // and software vertex processing.
    if (s_Device == nullptr && g_Display.alternateSync) {
        g_Display.alternateSync = false;
        SetPresentationSettings(width, height);
        s_Device = CreateDevice();
    }
    if (s_Device == nullptr) {
        LOG("Creating D3D device - ARGB=32bit, D16, SwapEffect=Discard, Software Vertex Processing\n");
        g_Display.present.autoDepthStencilFormat = GFX_FMT_D16;
        g_Display.present.swapEffect = kSwapEffectDiscard;
        g_Display.behaviourFlags = 0x22;
        s_Device = CreateDevice();
    }
    if (s_Device == nullptr) {
        Display_MessageBox(
            "Failed to create Direct3D Device. Please check that your drivers are up-to-date. Alternatively try "
            "switching your computer to a lower resolution to reduce graphics memory requirements.");
        Process_Exit(-1);
    }
    // Published only now, so other code never sees a device that failed to be created.
    g_pGfxDevice = s_Device;
    g_pGfxDevice->SetVSync(g_Display.vsyncWanted);
    g_pGfxDevice->KeepBackBufferInWindow(g_Display.backBufferInWindow);
    g_Display.adapterDescription = g_pGfxDevice->AdapterDescription();
    // The adapters were listed before the device existed, so their descriptions are written again
    // with its real name.
    for (int32_t i = 0; i < g_Display.adapterCount; ++i) {
        std::snprintf(g_Display.adapters[i].description, sizeof(g_Display.adapters[i].description), "%s",
                      g_Display.adapterDescription.c_str());
    }
    // The adapter's description is the renderer string, known once the device exists.
    Display_DetectIntelAdapter();

    LOG("Creating screen render target\n");
    g_Display.backBufferWidth = width;
    g_Display.backBufferHeight = height;
    LOG("Get Device Caps\n");
    const GfxCaps& caps = g_pGfxDevice->Caps();
    // The levels the device can draw the back buffer's format with in a window.
    g_Display.multisampleMask = 0;
    for (uint32_t level : {2u, 4u, 8u, 16u}) {
        // Each level is itself a single bit, so levels 2, 4 and 8 together give a mask of 14.
        if (g_pGfxDevice->SupportsSamples(level)) g_Display.multisampleMask |= level;
    }
    // Kept between 1 and 4: a device reporting 8 counts as 4, and one reporting 0 as 1.
    g_Display.maxRenderTargets = std::min<uint32_t>(4, std::max<uint32_t>(caps.NumSimultaneousRTs, 1));

    // A width of -1 means that no size change is waiting.
    g_Display.pendingWidth = g_Display.pendingHeight = -1;
    LOG("Graphics initialisation end...\n");
    return true;
}

// ---- Reset -------------------------------------------------------------------------------

bool Display_ResetDevice() {
    DisplayState& s = g_Display;
    // Leaving full screen turns the remembered size into the pending one, unless a newer size is
    // already waiting. The remembered size is used up either way.
    if (!s.fullscreen && s.restoreWidth != -1) {
        if (s.pendingWidth == -1) {
            s.pendingWidth = s.restoreWidth;
            s.pendingHeight = s.restoreHeight;
        }
        s.restoreWidth = s.restoreHeight = -1;
    }
    // Runs even without a device, so the target stack is emptied in every case.
    if (Graphics_Services().renderTargetPopAll != nullptr) Graphics_Services().renderTargetPopAll();
    if (g_pGfxDevice == nullptr) return false;
    OSDisplayMode desktop;
    if (!KW_LOCAL::DesktopMode(&desktop)) {
        // Off-screen, with no display, the back buffer stands for the desktop.
        if (s.window != nullptr) return false;
        desktop.width = s.backBufferWidth;
        desktop.height = s.backBufferHeight;
    }
    // The wanted level is recorded without asking the device, so it is checked here and dropped
    // when the device cannot do it.
    if (s.multisampleLevel != 0 && !g_pGfxDevice->SupportsSamples(static_cast<uint32_t>(s.multisampleLevel))) {
        s.multisampleLevel = 0;
        s.present.swapEffect = kSwapEffectCopy;
    }
    s.present.presentationInterval = Display_PresentationInterval();
    const bool pending = s.pendingWidth != -1;
    int32_t width = pending ? s.pendingWidth : s.backBufferWidth;
    int32_t height = pending ? s.pendingHeight : s.backBufferHeight;

    // Full screen takes the desktop size whatever is pending; the pending size is kept further
    // down for the return to a window.
    if (s.fullscreen) {
        g_SharedFullscreen = true;
        s.present.windowed = false;
        if (s.window != nullptr) OSWindow_SetFullscreen(true);
        width = desktop.width;
        height = desktop.height;
        s.backBufferWidth = width;
        s.backBufferHeight = height;
    } else {
        s.present.windowed = true;
        if (s.window != nullptr) OSWindow_SetFullscreen(false);
        g_SharedFullscreen = false;
        // Nothing is pending, so the window goes back to its last windowed size.
        if (!pending) {
            width = s.windowedWidth;
            height = s.windowedHeight;
            s.clientWidth = width;
            s.clientHeight = height;
        }
    }
    s.present.backBufferCount = s.alternateSync ? 2 : 1;
    s.present.swapEffect = s.alternateSync ? kSwapEffectFlipEx : (s.multisampleLevel == 0 ? kSwapEffectCopy
                                                                                          : kSwapEffectDiscard);
    s.present.multiSampleType = static_cast<uint32_t>(s.multisampleLevel);
    s.present.backBufferWidth = static_cast<uint32_t>(width);
    s.present.backBufferHeight = static_cast<uint32_t>(height);
    g_pGfxDevice->SetVSync(s.vsyncWanted);

    // Captures by reference, so each retry uses the multisample type as it stands at that moment.
    const auto resize = [&] {
        return g_pGfxDevice->ResizeBackBuffer(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                              s.present.multiSampleType);
    };
    bool ok = resize();
    if (!ok) {
        LOG("Reset() Failed: %X\n", g_pGfxDevice->LastErrorCode());
        // The fallbacks give up one thing at a time: first alternate synchronisation, keeping the
        // multisample level, then multisampling as well.
        if (s.alternateSync) {
            s.alternateSync = false;
            s.present.presentationInterval = Display_PresentationInterval();
            s.present.swapEffect = s.multisampleLevel == 0 ? kSwapEffectCopy : kSwapEffectDiscard;
            s.present.backBufferCount = 1;
            ok = resize();
        }
        if (!ok) {
            s.multisampleLevel = 0;
            s.present.multiSampleType = 0;
            s.present.swapEffect = kSwapEffectDiscard;
            LOG("Change SWAP+Multisample type effect, try Reset() again\n");
            ok = resize();
            // The pending size has not been cleared at this point, so a later reset tries it
            // again.
            if (!ok) return false;
        }
    }

    // In a window the pending size becomes the back buffer size. In full screen the buffer keeps
    // the desktop size, and only the screen size is brought up to date from it.
    if (pending) {
        if (!s.fullscreen) {
            s.backBufferWidth = s.pendingWidth;
            s.backBufferHeight = s.pendingHeight;
        }
        GR_SetScreenSize(s.backBufferWidth, s.backBufferHeight);
    }
    if (!s.fullscreen) {
        const int32_t w = pending ? s.pendingWidth : s.windowedWidth;
        const int32_t h = pending ? s.pendingHeight : s.windowedHeight;
        // After a windowed reset the window, client area and back buffer all agree on one size.
        s.windowedWidth = s.clientWidth = s.backBufferWidth = w;
        s.windowedHeight = s.clientHeight = s.backBufferHeight = h;
        if (s.window != nullptr) {
            OSWindow_SetSize(w, h);
            // Centres the window: 800 x 600 on a 1920 x 1080 desktop goes to (560, 240). A window
            // already placed keeps its position.
            if (!s.windowPlaced) OSWindow_SetPosition((desktop.width - w) / 2, (desktop.height - h) / 2);
        }
        GR_SetScreenSize(w, h);
    } else if (pending) {
        // Still full screen, so the pending size is only remembered: 800 x 600 asked for now is
        // what the window gets on leaving.
        s.windowedWidth = s.pendingWidth;
        s.windowedHeight = s.pendingHeight;
    }

    // The placement holds for one reset; the next one centres the window again unless the flag has
    // been set anew.
    s.windowPlaced = false;
    GR_D3D_Clear(0, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL);
    s.pendingWidth = s.pendingHeight = -1;
    GR_Reset2DState();
    return true;
}

bool GR_ResetDevice() {
    // Surfaces go before the reset is tried, so they are gone even when it fails and false is
    // returned.
    if (Graphics_Services().surfaceFreeAll != nullptr) Graphics_Services().surfaceFreeAll();
    if (!Display_ResetDevice()) return false;
    GR_D3D_Clear(0, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL);
    GR_Reset2DState();
    return true;
}

void GR_Shutdown() {
    if (g_Display.whiteTexture != nullptr) {
        // Freed the way it was made: through the texture service when it has an index, otherwise
        // as a bare record.
        if (g_Display.whiteTextureIndex >= 0 && Graphics_Services().textureFree != nullptr) {
            Graphics_Services().textureFree(g_Display.whiteTextureIndex);
        } else {
            GR_D3D_FreeTexture(g_Display.whiteTexture);
        }
        g_Display.whiteTexture = nullptr;
        g_Display.whiteTextureIndex = -1;
    }
    // Surfaces, vertex buffers and the vertex pool are freed while the device still exists; the
    // device goes last.
    if (Graphics_Services().surfaceFreeAll != nullptr) Graphics_Services().surfaceFreeAll();
    if (Graphics_Services().vertexBuffersFreeAll != nullptr) Graphics_Services().vertexBuffersFreeAll();
    VertexPool_FreeAll();
    GR_D3D_Release();
}

void GR_D3D_Release() {
    using namespace KW_LOCAL;
    if (Graphics_Services().renderTargetPopAll != nullptr) Graphics_Services().renderTargetPopAll();
    // Records that outlive the device lose their device objects with it.
    GR_D3D_ForgetDeviceObjects();
    // Nulled before the deletion, so nothing that runs meanwhile can reach a half-destroyed device
    // through it. Calling this without a device is harmless, since deleting null does nothing.
    g_pGfxDevice = nullptr;
    delete s_Device;
    s_Device = nullptr;
    // A frame that was open counts as ended, so the next device can begin one.
    g_Display.frameDepth = 0;
    g_Display.restoreWidth = g_Display.restoreHeight = -1;
    FreeAdapters();
    // The desktop is the user's: a mode the game switched to ends with the game.
    OSDisplay_RestoreModes();
}

// ---- Frame ---------------------------------------------------------------------------------

void Display_BeginScene() {
    // A second call inside an open frame does nothing, so beginning a frame twice needs only one
    // end.
    if (g_pGfxDevice == nullptr || g_Display.frameDepth > 0) return;
    g_pGfxDevice->BeginScene();
    if (Graphics_Services().renderTargetPopAll != nullptr) Graphics_Services().renderTargetPopAll();
    // Read again each frame, so a window resized by the user is noticed at the next frame start.
    KW_LOCAL::ClientSize(&g_Display.clientWidth, &g_Display.clientHeight);
    if (Graphics_Services().debugOverlayReset != nullptr) Graphics_Services().debugOverlayReset();
    ++g_Display.frameDepth;
}

void Display_EndScene() {
    // Only an open frame can be ended; a stray second call returns here.
    if (g_pGfxDevice == nullptr || g_Display.frameDepth != 1) return;
    // The game's own drawing goes out first, so the overlay lands on top of it.
    GraphicsFlush();
    if (Graphics_Services().debugOverlayEndFrame != nullptr) Graphics_Services().debugOverlayEndFrame();
    --g_Display.frameDepth;
    GraphicsFlush();
    // The depth is already lowered, so the targets are unwound to level 0. The flushes on both
    // sides keep queued drawing with the target it was meant for.
    if (Graphics_Services().renderTargetUnwind != nullptr) Graphics_Services().renderTargetUnwind(g_Display.frameDepth);
    GraphicsFlush();
    // The pool is reset only after the last flush, because queued vertices would otherwise be lost
    // or overwritten.
    Graphics_ResetVertexPool();
    g_pGfxDevice->EndScene();
    if (Graphics_Services().renderTargetPopAll != nullptr) Graphics_Services().renderTargetPopAll();
}

bool Start_Frame() {
    if (g_pGfxDevice == nullptr) return false;
    GraphicsProfileScope profile(kProfileBeginScene);
    // Does nothing when a frame is already open, and the answer is still true: false means only
    // that there is no device.
    Display_BeginScene();
    return true;
}

bool End_Frame(bool present, bool later) {
    if (g_pGfxDevice == nullptr) return false;
    {
        GraphicsProfileScope profile(kProfileEndScene);
        Display_EndScene();
    }
    if (present) {
        // The present is timed under the frame end's marker too, so the profile's frame end
        // holds the swap (where a software renderer finishes drawing the frame).
        GraphicsProfileScope profile(kProfileEndScene);
        // The measured time includes showing the window at the first present.
        const int64_t before = KW_LOCAL::NowMicroseconds();
        Display_Present(later);
        g_Display.presentMicroseconds = KW_LOCAL::NowMicroseconds() - before;
    } else {
        // Without a new present, one that was put off earlier is still completed here.
        Display_FinishPresent();
    }
    return true;
}

bool Display_Present(bool later) {
    if (g_pGfxDevice == nullptr) return false;
    // The window appears with the first present, so it is not shown before there is a picture for
    // it.
    Display_ShowWindow();
    return later ? g_pGfxDevice->PresentLater() : g_pGfxDevice->Present();
}

void Display_FinishPresent() {
    if (g_pGfxDevice != nullptr) g_pGfxDevice->FinishPresent();
}

bool Display_ShowWindow() {
    if (g_Display.windowShown || g_Display.windowKeptHidden || g_Display.window == nullptr) return false;
    // Showing and pumping is repeated ten times unless the option asks for a single pass.
    const int passes = (g_Display.optionFlags & kOptionShowWindowOnce) != 0 ? 1 : 10;
    for (int i = 0; i < passes; ++i) {
        OSWindow_Show();
        KW_LOCAL::PumpOnce();
    }
    g_Display.windowShown = true;
    // True only for the call that showed the window; later calls return false at the top.
    return true;
}

void Display_LeaveFullscreen() {
    Display_ShowWindow();
    if (!g_Display.fullscreen) return;
    // Cleared before the reset, which reads it to choose between the desktop and the windowed
    // size.
    g_Display.fullscreen = false;
    const bool frameOpen = g_Display.frameDepth > 0;
    // An open frame is ended without presenting and begun again afterwards, so the device is never
    // resized in the middle of a scene and the caller still finds its frame open.
    if (frameOpen) End_Frame(false);
    Display_ResetDevice();
    if (frameOpen) Start_Frame();
}

void Display_ApplyWindowSize() {
    // Changes the window ahead of the device. The pending size stays set, so the next
    // Display_ResetDevice still resizes the back buffer to it.
    if (g_Display.fullscreen || g_Display.pendingWidth == -1 || g_Display.window == nullptr) return;
    OSWindow_SetSize(g_Display.pendingWidth, g_Display.pendingHeight);
    GR_SetScreenSize(g_Display.pendingWidth, g_Display.pendingHeight);
}

// ---- Screen, port, clear ----------------------------------------------------------------------

void GR_SetScreenSize(int32_t width, int32_t height) {
    // The limit is the desktop, not the window: 2560 x 1440 on a 1920 x 1080 desktop becomes 1920
    // x 1080.
    width = std::min(width, Display_GetWidth());
    height = std::min(height, Display_GetHeight());
    // An unchanged size returns early and leaves the current port and view as they are.
    if (width == g_Display.screenWidth && height == g_Display.screenHeight) return;
    g_Display.screenWidth = width;
    g_Display.screenHeight = height;
    if (g_pGfxDevice != nullptr) {
        GR_SetPort(0, 0, width, height);
        KW_LOCAL::SetView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    }
}

void GR_GetScreenSize(int32_t* width, int32_t* height) {
    if (width != nullptr) *width = g_Display.screenWidth;
    if (height != nullptr) *height = g_Display.screenHeight;
}

void GR_SetPort(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (g_pGfxDevice == nullptr) return;
    GfxViewport viewport;
    // Negative values become 0 one by one: x = -10 with a width of 100 gives X = 0 and still a
    // width of 100. The stored port keeps the -10.
    viewport.X = static_cast<uint32_t>(std::max(x, 0));
    viewport.Y = static_cast<uint32_t>(std::max(y, 0));
    viewport.Width = static_cast<uint32_t>(std::max(w, 0));
    viewport.Height = static_cast<uint32_t>(std::max(h, 0));
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    // The port the device has already changes nothing, so what is batched goes on with it.
    const GfxViewport held = g_pGfxDevice->GetViewport();
    // Both the remembered port and the device's viewport are compared, because the viewport can
    // also be set without going through here, as ManualClear does.
    if (x == g_Display.portX && y == g_Display.portY && w == g_Display.portWidth && h == g_Display.portHeight &&
        held.X == viewport.X && held.Y == viewport.Y && held.Width == viewport.Width &&
        held.Height == viewport.Height && held.MinZ == viewport.MinZ && held.MaxZ == viewport.MaxZ) {
        return;
    }
    // What is queued was meant for the old port, so it is drawn before the viewport moves.
    GraphicsFlush();
    g_Display.portX = x;
    g_Display.portY = y;
    g_Display.portWidth = w;
    g_Display.portHeight = h;
    g_pGfxDevice->SetViewport(viewport);
}

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t flags) {
    flags &= GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL;
    // Clears only inside an open frame, at depth exactly 1; outside one the call has no effect.
    if (g_pGfxDevice == nullptr || flags == 0 || g_Display.frameDepth != 1) return;
    // Earlier drawing must reach the target first, or it would appear on top of the cleared
    // picture.
    GraphicsFlush();
    const uint32_t deviceColour = GR_SwapRedBlue(colour);
    if (g_Display.manualClears) {
        KW_LOCAL::ManualClear(deviceColour, depth, flags);
        return;
    }
    g_pGfxDevice->Clear(flags, deviceColour, 1.0f, 0);
}

// ---- Display queries -------------------------------------------------------------------------------

void Display_MessageBox(const char* utf8Text) {
    IDialogs* dialogs = Dialogs_Get();
    // Without a dialog service the message is dropped silently.
    if (dialogs != nullptr) dialogs->ShowMessage(KW_LOCAL::s_GameName, utf8Text != nullptr ? utf8Text : "");
}

int32_t Display_GetWidth() {
    OSDisplayMode mode;
    // The fallback also matters to GR_SetScreenSize, which limits the screen to 640 x 480 when no
    // mode can be read.
    return KW_LOCAL::DesktopMode(&mode) ? mode.width : 640;
}

int32_t Display_GetHeight() {
    OSDisplayMode mode;
    return KW_LOCAL::DesktopMode(&mode) ? mode.height : 480;
}

int32_t Display_GetFrequency() {
    OSDisplayMode mode;
    return KW_LOCAL::DesktopMode(&mode) ? mode.refreshRate : -1;
}

int32_t Display_GetColourDepth() {
    OSDisplayMode mode;
    return KW_LOCAL::DesktopMode(&mode) ? mode.bitsPerPixel : -1;
}

// A value of 0 or less leaves that part of the mode as it is; a mode is only asked of the ones the
// window's display lists.
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    OSDisplayMode mode;
    // Looks for a listed mode without switching to it; the mode found is thrown away.
    return OSDisplay_ChooseMode(KW_LOCAL::WindowDisplay(), width, height, frequency, depth, &mode);
}

bool Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth) {
    OSDisplayMode mode;
    const int32_t display = KW_LOCAL::WindowDisplay();
    // The switch is tried only when a listed mode was found, so an unsupported request leaves the
    // display alone.
    return OSDisplay_ChooseMode(display, width, height, frequency, depth, &mode) && OSDisplay_SwitchMode(display, mode);
}

bool Display_SetSize(int32_t width, int32_t height) { return Display_SetMode(width, height, -1, -1); }
bool Display_SetFrequency(int32_t hz) { return Display_SetMode(-1, -1, hz, -1); }
bool Display_SetColourDepth(int32_t bits) { return Display_SetMode(-1, -1, -1, bits); }

int32_t Display_MouseGetX() {
    int32_t x = 0, y = 0;
    OSWindow_GetGlobalMouse(&x, &y);
    return x;
}

int32_t Display_MouseGetY() {
    int32_t x = 0, y = 0;
    OSWindow_GetGlobalMouse(&x, &y);
    return y;
}

void Display_MouseSet(int32_t x, int32_t y) {
    // Without focus the user is working elsewhere, and the pointer must not be pulled away.
    if (!g_SharedWindowFocus) return;
    OSDisplay_WarpMouse(x, y);
}

void Display_SetAntialias(int32_t level) {
    // Anything but these four levels, 3 for example, turns antialiasing off. The level is only
    // recorded: Display_ResetDevice checks it and hands it to the device.
    if (level == 2 || level == 4 || level == 8 || level == 16) {
        g_Display.multisampleLevel = level;
        g_Display.present.swapEffect = kSwapEffectDiscard;
    } else {
        g_Display.multisampleLevel = 0;
        g_Display.present.swapEffect = kSwapEffectCopy;
    }
}

// Recorded here and passed to the device at the next reset or creation.
void Display_SetVSync(bool on) { g_Display.vsyncWanted = on; }

bool Display_GetShaderSupport() {
    if (g_pGfxDevice == nullptr) return false;
    const GfxCaps& caps = g_pGfxDevice->Caps();
    // The low word holds major and minor version, so 0x200 is shader model 2.0 and a reported
    // 0xFFFE0300 passes as 3.0. Both vertex and pixel shaders have to reach it.
    return (caps.VertexShaderVersion & 0xFFFF) >= 0x200 && (caps.PixelShaderVersion & 0xFFFF) >= 0x200;
}

void Display_DumpFPSStats() {
    int32_t minFps = 0, maxFps = 0, avgFps = 0;
    // Without the service the three figures stay 0 and are logged that way.
    if (Graphics_Services().frameRateStats != nullptr) Graphics_Services().frameRateStats(&minFps, &maxFps, &avgFps);
    LOG("---------------------------------------------------------------\n");
    LOG("minFPS, maxFPS, avgFPS\n");
    LOG("%d, %d, %d\n", minFps, maxFps, avgFps);
    LOG("---------------------------------------------------------------\n");
}

void Timing_WaitFrame(int64_t microseconds) {
    if (Graphics_Services().sleep != nullptr) {
        Graphics_Services().sleep(microseconds);
    } else if (microseconds > 0) {
        // The fallback waits at most 3 seconds and cuts to whole milliseconds: 16667 microseconds
        // wait 16 ms, and 900 wait 0.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(microseconds, 3000000) / 1000));
    }
}
