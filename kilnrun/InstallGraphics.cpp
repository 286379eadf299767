// The graphics area: the device starts with the window and stops at shutdown, the main loop's
// frame goes to it, and the parts of the graphics core are bound to each other and to what
// reads them (room drawing, the window's ports and mouse, the virtual keys, the variables), and
// the debug overlay reads the game.
#include <cstring>

#include "core/CompiledCode.h"
#include "core/ProcessExit.h"
#include "core/Profiler.h"
#include "game/ApplicationSurfaceNames.h"
#include "game/BuiltinVariables.h"
#include "game/DataFile.h"
#include "game/CommandLine.h"
#include "game/GameHeader.h"
#include "game/Input.h"
#include "game/MainLoop.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "game/Timing.h"
#include "game/WindowProc.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "graphics/DebugOverlay.h"
#include "graphics/EmbeddedImages.h"
#include "graphics/Font.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/RoomDrawGame.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/TextDraw.h"
#include "graphics/VertexBatch.h"
#include "graphics/VertexFormat.h"
#include "kilnrun/KilnRun.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// What the window asked of the display reaches the device when the main loop applies it: the
// size the user or a script gave the window (-1 keeps the current one), whether the window was
// placed (a reset then leaves it where it is instead of centring it), and the mode, with the
// back-buffer size to restore on leaving full screen.
void TakeWindowRequests() {
    const WindowStateRecord& w = g_WindowState;
    DisplayState& d = g_Display;
    if (w.fullscreen && !d.fullscreen) {
        d.restoreWidth = w.savedWidth;
        d.restoreHeight = w.savedHeight;
    }
    d.fullscreen = w.fullscreen;
    d.pendingWidth = w.pendingWidth;
    d.pendingHeight = w.pendingHeight;
    d.windowPlaced = w.sized;
}

// A reset has used the pending size and the placed flag.
void WindowRequestsDone() {
    WindowStateRecord& w = g_WindowState;
    w.pendingWidth = w.pendingHeight = -1;
    w.sized = false;
}

// The window maps the pointer through the screen size the display last set.
void ShareScreenSize() {
    if (g_pGfxDevice == nullptr) return;
    g_WindowState.screenWidth = g_Display.screenWidth;
    g_WindowState.screenHeight = g_Display.screenHeight;
}

bool GameCannotTellTheApplicationSurface();

// The main loop's frame on the device; nothing while there is no device.
class DeviceFrameHooks final : public IGraphicsHooks {
public:
    void StartFrame() override {
        Start_Frame();
        ShareScreenSize();
    }
    void EndFrame(bool present) override { End_Frame(present); }
    void EndFrameShownLater(bool present) override { End_Frame(present, true); }
    void FinishPresent() override { Display_FinishPresent(); }
    void ApplyPendingWindowSize() override {
        if (g_pGfxDevice == nullptr) return;
        TakeWindowRequests();
        GR_ApplyPendingWindowSize();
    }
    void ResetDevice() override {
        if (g_pGfxDevice == nullptr) return;
        TakeWindowRequests();
        if (GR_ResetDevice()) WindowRequestsDone();
    }
    void DrawRoom(CGameRoom* room) override {
        if (g_pGfxDevice != nullptr) RoomDrawGame_DrawRoom(room);
    }
    void SizeWindowFromViews(CGameRoom* room) override {
        if (g_pGfxDevice != nullptr) RoomDrawGame_SizeWindowFromViews(room);
    }
    void SetDefaultInterpolation() override { GR_SetInterpolation(g_Display.interpolationDefault); }
    // Decided once the objects and shaders the choice reads are loaded. A window never shown
    // keeps no pixels of its own, so a back buffer drawn for it keeps its own storage.
    void ChooseRoomTarget() override {
        g_Display.roomIntoBackBuffer = GameCannotTellTheApplicationSurface();
        g_Display.backBufferInWindow = g_Display.roomIntoBackBuffer && !g_Display.windowKeptHidden;
        if (g_pGfxDevice != nullptr) g_pGfxDevice->KeepBackBufferInWindow(g_Display.backBufferInWindow);
    }
    // The text state, the render-state cache and the vertex formats.
    void ResetAfterGame() override {
        GR_Text_Reset();
        RenderStateCache::Reset();
        VertexFormat_Shutdown();
    }
    void PushTimer(uint32_t colour, const char* name) override {
        if (g_pGfxDevice != nullptr) DebugOverlay_PushTimer(colour, name);
    }
    void PopTimer() override {
        if (g_pGfxDevice != nullptr) DebugOverlay_PopTimer();
    }
};

DeviceFrameHooks g_DeviceFrameHooks;

bool ReachesApplicationSurface(CompiledNameRef* const* refs) {
    for (; refs != nullptr && *refs != nullptr; ++refs) {
        if (CodeName_ReachesApplicationSurface((*refs)->name)) return true;
    }
    return false;
}

bool ShaderReadsPixelPosition(const char* source) {
    return source != nullptr && std::strstr(source, "gl_FragCoord") != nullptr;
}

// Whether the game cannot tell a room drawn straight into the back buffer from one drawn into the
// application surface: no debugger is linked, its code names nothing that reaches the surface or the frame drawn into it,
// no object has a pre-draw or post-draw event (they draw into the back buffer under the surface),
// and no shader reads its pixel's position (which counts rows from the window's bottom there).
bool GameCannotTellTheApplicationSurface() {
    // A debugger reads the application surface.
    if (!g_CommandLine.debugger.empty() || g_GameData.codeReachesApplicationSurface) return false;
    const CompiledLinkInfo& link = Compiled_GetLink();
    if (ReachesApplicationSurface(link.variableRefs) || ReachesApplicationSurface(link.functionRefs)) return false;
    for (int32_t i = 0; i < Object_Count(); ++i) {
        CObjectDef* object = Object_Data(i);
        if (object == nullptr) continue;
        if (object->GetEvent(kEventDraw, kDrawPre) != nullptr || object->GetEvent(kEventDraw, kDrawPost) != nullptr) {
            return false;
        }
    }
    for (int32_t i = 0; i < Shader_Count(); ++i) {
        const ShaderRecord* shader = Shader_Get(i);
        if (shader == nullptr) continue;
        for (const char* source : {shader->glslEsVertex, shader->glslEsFragment, shader->glslVertex,
                                   shader->glslFragment}) {
            if (ShaderReadsPixelPosition(source)) return false;
        }
    }
    return true;
}

bool StartDevice() {
    g_OptionSoftware = g_CommandLine.software;
    g_OptionIntel = g_CommandLine.intel;
    g_OptionVanillaGfx = g_CommandLine.vanillaGFX;
    g_CompressTextures = g_CommandLine.compressTextures;
    // A -headless run without a window draws off-screen, and never shows the one it has.
    OSWindowHandle* window = OSWindow_GetHandle();
    if (window == nullptr && !g_RunHeadless) return false;
    g_Display.windowKeptHidden = g_RunHeadless;
    // Until the game's objects and shaders are loaded nothing is known of it: its rooms are
    // drawn through the application surface until it starts (ChooseRoomTarget).
    g_Display.roomIntoBackBuffer = false;
    g_Display.backBufferInWindow = false;
    if (!GR_D3D_Init(window, g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.infoFlags))
        return false;
    Font_InitTextures();
    return true;
}

void StartFrame() { Start_Frame(); }

// The run's frame-rate statistics go to the log, then the graphics layer's release: the white
// texture, every surface (the application surface too), the vertex pool, then the device. A
// later run in the process (a game change) starts from a new game's frame settings: the
// application surface and the GUI take the back buffer's size again. The hooks installed with
// the services stay.
void StopDevice() {
    Display_DumpFPSStats();
    GR_Shutdown();
    const RoomDrawState installed = g_RoomDraw;
    RoomDraw_Reset();
    g_RoomDraw.applicationSurfaceRect = installed.applicationSurfaceRect;
    g_RoomDraw.mouseWindowPosition = installed.mouseWindowPosition;
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
}

void BackBufferSize(int32_t* width, int32_t* height) {
    *width = g_Display.backBufferWidth;
    *height = g_Display.backBufferHeight;
}

void InstallServices() {
    Graphics_InstallServices();
    RoomDrawGame_InstallServices();
    GraphicsServices& s = Graphics_Services();
    s.profilerBegin = Profiler_PushStep;
    s.profilerEnd = Profiler_PopStep;
    s.showMessageBox = Display_MessageBox;
    s.resetDueNextFrame = [] { return g_FrameTiming.resizeCountdown == 1; };
    s.sleep = Timing_Sleep;
}

// What the window's ports and mouse mapping read of the drawing.
void InstallWindowReaders() {
    g_WindowHooks.getBackBufferSize = BackBufferSize;
    g_WindowHooks.getApplicationSurface = [](int32_t* width, int32_t* height) {
        *width = g_ApplicationSurfaceWidth;
        *height = g_ApplicationSurfaceHeight;
        return g_RoomDraw.surfaceEnabledThisFrame && g_Display.keepAspect;
    };
    g_WindowHooks.getViewScale = [](float* x, float* y) {
        *x = g_RoomDraw.portScaleX;
        *y = g_RoomDraw.portScaleY;
    };
}

// The size the overlay maps the pointer to: view 0's port when the room shows views and view 0
// is visible, else the room's size; none without a room.
bool RoomPortSize(int32_t* width, int32_t* height) {
    const CGameRoom* room = Run_CurrentRoom();
    if (room == nullptr) return false;
    const RoomView* view = room->m_pViews[0];
    if (room->m_ViewsEnabled && view != nullptr && view->visible) {
        *width = view->portWidth;
        *height = view->portHeight;
    } else {
        *width = room->m_Width;
        *height = room->m_Height;
    }
    return true;
}

// What the debug overlay reads of the game: the runner's clock, the settings' flag word, the
// game area, the frame's left release, the room, the header and the object loader's marker.
void InstallOverlayReaders() {
    DebugOverlayHooks& h = DebugOverlay_Hooks();
    h.clock = Timing_Time;
    h.flags = [] { return &g_RunnerSettings.debugOverlayFlags; };
    h.gameSize = [](int32_t* width, int32_t* height) {
        *width = Window_GetGameWidth();
        *height = Window_GetGameHeight();
    };
    h.leftReleased = [](int32_t* x, int32_t* y) {
        *x = g_InputFrame.mouseX;
        *y = g_InputFrame.mouseY;
        return IO_MouseButtonReleased(1, 0) != 0;
    };
    h.roomPortSize = RoomPortSize;
    h.gameName = [] { return g_GameHeader.gameName; };
    h.gameVersion = [](int32_t* major, int32_t* minor) {
        *major = g_GameOptions.versionMajor;
        *minor = g_GameOptions.versionMinor;
    };
    h.objectMarker = [] { return g_ObjectSpriteMarker; };
}

// The virtual keys draw as untextured triangles in the overlay's screen-space state.
void DrawVirtualKeyTriangles(const VirtualKeyVertex* vertices, int count) {
    if (g_pGfxDevice == nullptr || count <= 0) return;
    DebugOverlay_SaveRenderState();
    if (void* v = Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 24, count)) {
        static_assert(sizeof(VirtualKeyVertex) == sizeof(BatchVertex24));
        std::memcpy(v, vertices, sizeof(VirtualKeyVertex) * static_cast<size_t>(count));
    }
    DebugOverlay_RestoreRenderState();
}

// What the virtual keys read of the GUI layer.
void InstallInputReaders() {
    g_InputHooks.drawTriangles = DrawVirtualKeyTriangles;
    g_InputHooks.getGuiInverse = [](float matrix[16]) {
        const GfxMatrix& inverse = g_RoomDraw.inverseGUI;
        bool set = false;
        for (int i = 0; i < 16; ++i) {
            matrix[i] = inverse.m[i / 4][i % 4];
            set = set || matrix[i] != 0.0f;
        }
        return set;  // all zero until the GUI projection was first made
    };
    g_InputHooks.getGuiSize = [](int32_t* width, int32_t* height) {
        *width = g_RoomDraw.guiWidth;
        *height = g_RoomDraw.guiHeight;
    };
    g_InputHooks.getBackBufferSize = BackBufferSize;
    g_InputHooks.getSurfaceOrigin = [](int32_t* left, int32_t* top) {
        const WindowRect rect = Window_GetApplicationSurfaceRect();
        *left = rect.left;
        *top = rect.top;
    };
}

void InstallVariableReaders() {
    g_DeviceVariableHooks.displayAA = [] { return static_cast<int32_t>(g_Display.multisampleMask); };
    g_DeviceVariableHooks.screenWidth = [] { return g_pGfxDevice != nullptr ? g_Display.screenWidth : 640; };
    g_DeviceVariableHooks.screenHeight = [] { return g_pGfxDevice != nullptr ? g_Display.screenHeight : 480; };
    g_DeviceVariableHooks.applicationSurface = [] { return g_ApplicationSurface; };
    g_DeviceVariableHooks.viewCurrent = [] { return g_RoomDraw.viewCurrent; };
}

}  // namespace KW_LOCAL
}  // namespace

void KilnRun_InstallGraphics() {
    using namespace KW_LOCAL;
    g_StartupHooks.startGraphics = StartDevice;
    g_StartupHooks.startFrame = StartFrame;
    g_StartupHooks.stopGraphics = StopDevice;
    Hooks_SetGraphics(&g_DeviceFrameHooks);
    InstallServices();
    InstallWindowReaders();
    InstallInputReaders();
    InstallVariableReaders();
    InstallOverlayReaders();
    EmbeddedImage_RegisterTable(kEmbeddedImageTable, kEmbeddedImageTableSize);
}
