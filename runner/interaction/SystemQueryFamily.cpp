// The operating-system, display, GUI and application-surface queries, registered in their
// places among the platform services (whose other names come with that family), and the hooks
// the window and the frame call.
#include "game/Input.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "interaction/FamilyTable.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/PauseSignal.h"

namespace {

const FamilyEntry kSystemQueryNames[] = {
    // System, display and GUI queries.
    {"Zuna_GetTimer", F_GetTimer, 0},
    {"Zuna_GetConfig", F_OsGetConfig, 0},
    {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OsGetConfig, 0},
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"code_is_compiled", F_CodeIsCompiled, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
    {"display_set_gui_size", F_DisplaySetGuiSize, 2},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
    // Pause, focus and network.
    {"Zuna_OSPauseEvent", F_OsIsPaused, 0},
    {"os_is_paused", F_OsIsPaused, 0},
    {"window_has_focus", F_WindowHasFocus, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},
    // Application surface and release mode.
    {"ksc_release_mode", F_KscReleaseMode, 1, 1},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0, 1},
};

}  // namespace

void InitSystemQueryFunctions() {
    Pause_Reset();
    Family_Register(kSystemQueryNames);
}

void Interaction_InstallHooks() {
    g_WindowHooks.registerPauseEvent = Zuna_RegisterPauseEvent;
    g_InputHooks.platformStep = Zuna_FrameHook;
    Interaction_InstallDeviceHooks();
}
