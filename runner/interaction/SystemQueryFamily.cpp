// The hooks the window, the frame, the constant table and the shutdown call for the platform
// services.
#include <sys/utsname.h>

#include <cstdio>

#include "core/Constants.h"
#include "game/GlobalVariables.h"
#include "game/Input.h"
#include "game/Startup.h"
#include "interaction/AchievementCache.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "interaction/PauseSignal.h"
#include "interaction/ServiceCallbacks.h"
#include "net/AsyncStep.h"

namespace {
namespace KW_LOCAL {

// The kernel's release "major.minor..." as major * 65536 + minor; -1 when it cannot be read.
int32_t OsVersion() {
    utsname name{};
    if (uname(&name) != 0) return -1;
    int major = 0, minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return -1;
    return major * 65536 + minor;
}

}  // namespace KW_LOCAL
}  // namespace

void Interaction_InstallHooks() {
    g_WindowHooks.registerPauseEvent = Zuna_RegisterPauseEvent;
    g_InputHooks.platformStep = Zuna_FrameHook;
    g_ConstantHooks.addPlatformConstants = InitZunaConstants;
    g_GameStateHooks.osVersion = KW_LOCAL::OsVersion;
    g_StartupHooks.shutdownPlatformServices = AchievementCache_Shutdown;
    g_AsyncStepHooks.drainServiceCallbacks = Zuna_DrainCallbackQueue;
    Interaction_InstallDeviceHooks();
}
