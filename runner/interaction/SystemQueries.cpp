// The operating-system queries: the clock, the configuration, the video adapters, language and
// region, the network, the pause signal, the keyboard focus and the display density.
#include <ifaddrs.h>
#include <net/if.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/Builtins.h"
#include "game/GameHeader.h"
#include "game/Timing.h"
#include "game/WindowProc.h"
#include "graphics/GraphicsDevice.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/Language.h"
#include "interaction/PauseSignal.h"
#include "platform/window/OSWindow.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"

namespace {
namespace KW_LOCAL {

// The density both axes report when the display gives none.
constexpr double kDefaultDpi = 96.0;

// A network interface other than the loopback is up.
bool NetworkConnected() {
    ifaddrs* list = nullptr;
    // On failure there is no list to free, and the answer is that no network is connected.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // Stops at the first interface that fits. IFF_UP says that an interface is enabled, not that a
    // remote host can be reached through it.
    for (ifaddrs* a = list; a != nullptr && !up; a = a->ifa_next)
        up = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_LOOPBACK) == 0;
    // The list was allocated by getifaddrs and is released here, after the answer has been copied
    // into a plain bool.
    freeifaddrs(list);
    return up;
}

// Asks for both axes and returns the one wanted, rounded to a whole number: 95.6 becomes 96.
double Dpi(bool horizontal) {
    float h = 0.0f, v = 0.0f;
    if (!OSDisplay_GetDPI(&h, &v)) return kDefaultDpi;
    return std::round(horizontal ? h : v);
}

}  // namespace KW_LOCAL
}  // namespace

void F_GetTimer(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, static_cast<double>(Timing_Time()));
}

void F_OsGetConfig(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // A header without a configuration name answers an empty string and not null.
    DynValue_SetString(result, g_GameHeader.configName != nullptr ? g_GameHeader.configName : "");
}

// A new map with five keys per video adapter. The graphics device here runs on OpenGL, which
// tells neither a driver version nor a device identifier: those read 0 and the null identifier.
void F_OsGetInfo(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // Each call makes a new map and nothing here destroys it, so the script that receives the
    // handle has to.
    const int32_t handle = DSMap_Create();
    CDS_HashMap* map = DSMap_Get(handle);
    // A missing map or adapter list skips the loop and the handle is still returned. Two adapters
    // give ten keys, numbered 0 and 1.
    for (int32_t i = 0; map != nullptr && g_Display.adapters != nullptr && i < g_Display.adapterCount; ++i) {
        const AdapterRecord& adapter = g_Display.adapters[i];
        char key[256];
        // The same buffer is rewritten for each key; adapter 0 starts with "video_adapter_0_name".
        std::snprintf(key, sizeof(key), "video_adapter_%d_name", i);
        map->AddPair(key, 0.0, adapter.description);
        std::snprintf(key, sizeof(key), "video_adapter_%d_device_name", i);
        map->AddPair(key, 0.0, adapter.deviceName);
        std::snprintf(key, sizeof(key), "video_adapter_%d_driver_version_high", i);
        // With a null text the entry holds the real 0.0 given before it.
        map->AddPair(key, 0.0, nullptr);
        std::snprintf(key, sizeof(key), "video_adapter_%d_driver_version_low", i);
        map->AddPair(key, 0.0, nullptr);
        std::snprintf(key, sizeof(key), "video_adapter_%d_device_identifier", i);
        map->AddPair(key, 0.0, "{00000000-0000-0000-0000-000000000000}");
    }
    DynValue_SetReal(result, handle);
}

void F_OsGetLanguage(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // The returned string is a temporary that lives to the end of this statement, so its
    // characters are still there while the result is set. The locale is looked up again on each
    // call.
    DynValue_SetString(result, Language_OfLocale(Locale_UserName()).c_str());
}

void F_OsGetRegion(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetString(result, Region_OfLocale(Locale_UserName()).c_str());
}

void F_OsIsNetworkConnected(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, KW_LOCAL::NetworkConnected() ? 1.0 : 0.0);
}

void F_OsIsPaused(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // Reads the flag that Zuna_FrameHook updates, so the answer changes when that hook runs and
    // not when the focus is lost.
    DynValue_SetReal(result, Pause_IsPaused() ? 1.0 : 0.0);
}

void F_WindowHasFocus(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // The focus flag counts only while a window exists; without one the answer is 0.0 whatever the
    // flag holds.
    DynValue_SetReal(result, OSWindow_Exists() && g_WindowHasFocus ? 1.0 : 0.0);
}

void F_CodeIsCompiled(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 1.0); }

void F_DisplayGetDpiX(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // True selects the horizontal density; F_DisplayGetDpiY passes false for the vertical one.
    DynValue_SetReal(result, KW_LOCAL::Dpi(true));
}

void F_DisplayGetDpiY(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, KW_LOCAL::Dpi(false));
}
