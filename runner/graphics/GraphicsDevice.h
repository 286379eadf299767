// The graphics device of the game window: start-up, display modes and queries, the
// per-frame begin/end/present cycle, resets, the screen size with its port, the clear,
// and shutdown. Main thread only. Every operation that needs the device returns quietly
// (false or nothing) without one.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gfx/GfxDevice.h"

struct OSWindowHandle;
struct GRTexture;

// Option flags of the game header read by the device.
constexpr uint32_t kOptionFullscreen = 0x1;
constexpr uint32_t kOptionVSync = 0x2;
constexpr uint32_t kOptionSoftwareVertexProcessing = 0x4;
constexpr uint32_t kOptionInterpolate = 0x8;
constexpr uint32_t kOptionKeepAspect = 0x10;
constexpr uint32_t kOptionShowWindowOnce = 0x4000;

// Swap effects and presentation intervals of the presentation settings.
constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kSwapEffectCopy = 3;
constexpr uint32_t kSwapEffectFlipEx = 5;
constexpr uint32_t kPresentIntervalDefault = 0;
constexpr uint32_t kPresentIntervalOne = 1;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// The presentation settings kept for every reset.
struct PresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    uint32_t backBufferFormat = GFX_FMT_A8R8G8B8;
    uint32_t backBufferCount = 1;
    uint32_t multiSampleType = 0;
    uint32_t multiSampleQuality = 0;
    uint32_t swapEffect = kSwapEffectCopy;
    OSWindowHandle* deviceWindow = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    uint32_t autoDepthStencilFormat = GFX_FMT_D24S8;
    uint32_t flags = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = kPresentIntervalDefault;
};

struct DisplayModeRecord {
    uint16_t width;
    uint16_t height;
    uint8_t bitsPerPixel;
    uint8_t refreshRate;
    uint16_t modeNumber;
    int32_t adapter;
};

struct AdapterRecord {
    uint32_t flags = 0;  // 1 desktop taller than wide; 2 secondary member of a group
    uint32_t adaptersInGroup = 1;
    uint32_t modeCount = 0;
    char description[512] = {};
    char deviceName[512] = {};
    DisplayModeRecord* modes = nullptr;
    int32_t desktopX = 0, desktopY = 0, desktopWidth = 640, desktopHeight = 480;
    int32_t desktopBits = 8, desktopRefresh = 60;
    int32_t index = 0;
    int32_t masterOrdinal = 0;
    AdapterRecord* master = nullptr;
    AdapterRecord* nextInGroup = nullptr;
};

// ---- Device globals ---------------------------------------------------------------
struct DisplayState {
    bool plain9 = true;                 // this platform has no desktop window manager library
    PresentParameters present;
    uint32_t multisampleMask = 0;
    uint32_t maxRenderTargets = 1;
    int32_t frameDepth = 0;
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t pendingWidth = -1, pendingHeight = -1;   // the window's request, taken by the main loop
    int32_t windowedWidth = 0, windowedHeight = 0;
    int32_t restoreWidth = -1, restoreHeight = -1;
    bool fullscreen = false;
    bool windowPlaced = false;          // the window was sized by the user or a script
    bool vsyncWanted = false;
    int32_t multisampleLevel = 0;
    bool alternateSync = false;
    bool interpolationDefault = false;
    bool keepAspect = false;
    uint32_t optionFlags = 0;
    uint32_t behaviourFlags = 0;        // 0x22 software, 0x42 hardware vertex processing
    int32_t whiteTextureIndex = -1;
    GRTexture* whiteTexture = nullptr;
    bool manualClears = false;
    // The back buffer lives in the window's own (see GfxDevice::KeepBackBufferInWindow).
    bool backBufferInWindow = false;
    // The game cannot tell its room from one drawn into the application surface (decided when it
    // starts): the room is drawn straight into the back buffer when it can be.
    bool roomIntoBackBuffer = false;
    bool oneBatchPerBuffer = false;
    bool windowShown = false;
    bool windowKeptHidden = false;      // a -headless run's window is never shown
    int64_t presentMicroseconds = 0;
    int32_t portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    OSWindowHandle* window = nullptr;
    AdapterRecord* adapters = nullptr;
    int32_t adapterCount = 0;
    std::string adapterDescription;     // the renderer string of the device
};

extern DisplayState g_Display;
// The device; null before start-up and after shutdown.
extern GfxDevice* g_pGfxDevice;

// Options set by the spine from the command line and options.ini.
extern bool g_OptionSoftware;     // -software
extern bool g_OptionIntel;        // -intel
extern bool g_OptionVanillaGfx;   // -vanillaGFX
// The bytes of the shared data section: the game window has the focus (initially on)
// and the window is full screen.
extern bool g_SharedWindowFocus;
extern bool g_SharedFullscreen;
// The game's display name (the caption of Display_MessageBox).
void Display_SetGameName(const char* name);

// ---- Start-up, reset, shutdown ------------------------------------------------------
bool GR_D3D_Init(OSWindowHandle* window, int32_t width, int32_t height, uint32_t optionFlags);
bool Display_InitDevice(OSWindowHandle* window, int32_t width, int32_t height, uint32_t optionFlags);
void Display_EnumerateModes();
void Display_DetectIntelAdapter();
// Index of the primary adapter's mode chosen for a size, -1 without modes.
int32_t Display_FindMode(int32_t width, int32_t height);
bool Display_ResetDevice();
bool GR_ResetDevice();
void GR_Shutdown();
void GR_D3D_Release();
// The start-up display-mode switch asked for by the game options (codes of the header).
void Display_ApplyStartupMode(bool setMode, int32_t depthCode, int32_t sizeCode, int32_t frequencyCode);

// ---- Frame ----------------------------------------------------------------------------
bool Start_Frame();
// later: the window may take the frame later (see GfxDevice::PresentLater); a frame that is not
// presented puts the last one in the window.
bool End_Frame(bool present, bool later = false);
void Display_BeginScene();
void Display_EndScene();
bool Display_Present(bool later = false);
// The frame of the last present in the window now.
void Display_FinishPresent();
bool Display_ShowWindow();
void Display_LeaveFullscreen();
void Display_ApplyWindowSize();
inline void GR_ApplyPendingWindowSize() { Display_ApplyWindowSize(); }

// ---- Screen, port, clear ----------------------------------------------------------------
void GR_SetScreenSize(int32_t width, int32_t height);
void GR_GetScreenSize(int32_t* width, int32_t* height);
void GR_SetPort(int32_t x, int32_t y, int32_t w, int32_t h);
// flags: 1 colour, 2 depth, 4 stencil; colour is a script colour 0xAABBGGRR.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t flags);
// One pixel of the current render target (the surface bound as target, else the back buffer)
// as a script colour with its alpha byte on top. A negative coordinate reads 0; one at or past
// the target's size, or a failed read, answers 0.
uint32_t GR_GetPixel(int32_t x, int32_t y);

// ---- Display queries and modes --------------------------------------------------------
void Display_MessageBox(const char* utf8Text);
int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetFrequency();
int32_t Display_GetColourDepth();
bool Display_SetMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool Display_TestMode(int32_t width, int32_t height, int32_t frequency, int32_t depth);
bool Display_SetSize(int32_t width, int32_t height);
bool Display_SetFrequency(int32_t hz);
bool Display_SetColourDepth(int32_t bits);
int32_t Display_MouseGetX();
int32_t Display_MouseGetY();
void Display_MouseSet(int32_t x, int32_t y);
inline int32_t Display_GetOrientation() { return 0; }
void Display_SetAntialias(int32_t level);
void Display_SetVSync(bool on);
bool Display_GetShaderSupport();
void Display_DumpFPSStats();
inline void Graphics_PostInit() {}
inline bool VertexBuffer_IsFrozen() { return false; }
void Timing_WaitFrame(int64_t microseconds);

// The presentation interval the settings call for.
uint32_t Display_PresentationInterval();
