#include "kilnrun/KilnRun.h"

#include <cstring>

#include "game/CommandLine.h"
#include "game/GameHeader.h"
#include "game/Startup.h"
#include "game/SubsystemHooks.h"
#include "graphics/D3DFunctions.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/RoomDrawGame.h"
#include "graphics/Shader.h"
#include "graphics/TextDraw.h"
#include "graphics/VertexBuffer.h"
#include "graphics/VertexFormat.h"
#include "interaction/Families.h"
#include "interaction/HighScoreTable.h"
#include "net/NetworkHooks.h"
#include "platform/window/OSWindow.h"
#include "sprites/DrawColourFunctions.h"
#include "sprites/GameFunctions.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/resources/ResourceFunctions.h"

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
    void ResetAfterGame() override {
        GR_Text_Reset();
        RenderStateCache::Reset();
        VertexFormat_Shutdown();
    }
};

DeviceFrameHooks g_DeviceFrameHooks;

bool StartDevice() {
    g_OptionSoftware = g_CommandLine.software;
    g_OptionIntel = g_CommandLine.intel;
    g_OptionVanillaGfx = g_CommandLine.vanillaGFX;
    SDL_Window* window = OSWindow_GetSDLWindow();
    if (!window) return false;
    Graphics_InstallServices();
    RoomDrawGame_InstallServices();
    if (!GR_D3D_Init(window, g_GameHeader.windowWidth, g_GameHeader.windowHeight, g_GameHeader.infoFlags))
        return false;
    Font_InitTextures();
    Hooks_SetGraphics(&g_DeviceFrameHooks);
    return true;
}

void StartFrame() { Start_Frame(); }

void StopDevice() {
    Hooks_SetGraphics(nullptr);
    GR_D3D_Release();
}

void RegisterFamily(const char* label) {
    if (std::strcmp(label, "HighScore..") == 0) {
        HighScore_Init();
    } else if (std::strcmp(label, "Game..") == 0) {
        InitGameFunctions();
    } else if (std::strcmp(label, "Graphic..") == 0) {
        InitGraphicsFunctions();
    } else if (std::strcmp(label, "Resource..") == 0) {
        InitResourceFunctions();
    } else if (std::strcmp(label, "3D..") == 0) {
        Init3DFunctions();
    } else if (std::strcmp(label, "Interaction..") == 0) {
        InitInteractionFunctions();
    } else if (std::strcmp(label, "Misc..") == 0) {
        InitMiscFunctions();
    } else if (std::strcmp(label, "Gamepad..") == 0) {
        InitGamepadFunctions();
    } else if (std::strcmp(label, "Zuna..") == 0) {
        InitSystemQueryFunctions();
    } else if (std::strcmp(label, "Buffers..") == 0) {
        InitVertexBufferFunctions();
    } else if (std::strcmp(label, "Shaders..") == 0) {
        InitShaderFunctions();
        InitVertexFormatFunctions();
    }
}

}  // namespace

void KilnRun_InstallSubsystems() {
    g_StartupHooks.startGraphics = StartDevice;
    g_StartupHooks.startFrame = StartFrame;
    g_StartupHooks.stopGraphics = StopDevice;
    g_StartupHooks.registerFamily = RegisterFamily;
    Interaction_InstallHooks();
    Network_InstallHooks();
    KilnRun_InstallResources();
}

int KilnRun_Main(int argc, const char* const* argv) {
    KilnRun_InstallSubsystems();
    return Startup_Main(argc, argv);
}
