#include "kilnrun/KilnRun.h"

#include <cstring>

#include "game/CommandLine.h"
#include "game/GameHeader.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RoomDraw.h"
#include "graphics/RoomDrawGame.h"
#include "platform/window/OSWindow.h"
#include "sprites/DrawColourFunctions.h"

namespace {

// The graphics layer behind the main loop's frame.
class DeviceFrameHooks final : public IGraphicsHooks {
public:
    void StartFrame() override { Start_Frame(); }
    void EndFrame(bool present) override { End_Frame(present); }
    void ApplyPendingWindowSize() override { GR_ApplyPendingWindowSize(); }
    void ResetDevice() override { GR_ResetDevice(); }
    void DrawRoom(CGameRoom* room) override { RoomDrawGame_DrawRoom(room); }
    void SizeWindowFromViews(CGameRoom* room) override { RoomDrawGame_SizeWindowFromViews(room); }
};

DeviceFrameHooks g_DeviceFrameHooks;

bool StartDevice() {
    g_OptionSoftware = g_CommandLine.software;
    g_OptionIntel = g_CommandLine.intel;
    g_OptionVanillaGfx = g_CommandLine.vanillaGFX;
    OSWindowHandle* window = OSWindow_GetHandle();
    if (!window) return false;
    Graphics_InstallServices();
    RoomDrawGame_InstallServices();
    if (!GR_D3D_Init(window, g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.infoFlags))
        return false;
    Hooks_SetGraphics(&g_DeviceFrameHooks);
    return true;
}

void StartFrame() { Start_Frame(); }

void StopDevice() {
    Hooks_SetGraphics(nullptr);
    GR_D3D_Release();
}

void RegisterFamily(const char* label) {
    if (std::strcmp(label, "Graphic..") == 0) {
        InitColourFunctions();
        InitPointInTriangleFunction();
    }
}

}  // namespace

void KilnRun_InstallSubsystems() {
    g_StartupHooks.startGraphics = StartDevice;
    g_StartupHooks.startFrame = StartFrame;
    g_StartupHooks.stopGraphics = StopDevice;
    g_StartupHooks.registerFamily = RegisterFamily;
    KilnRun_InstallResources();
}

int KilnRun_Main(int argc, const char* const* argv) {
    KilnRun_InstallSubsystems();
    return Startup_Main(argc, argv);
}
