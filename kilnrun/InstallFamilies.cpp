// The built-in families whose code lives outside the spine, registered when start-up reaches
// their label.
#include <cstring>

#include "game/Startup.h"
#include "kilnrun/KilnRun.h"
#include "sprites/DrawColourFunctions.h"

namespace {

void RegisterFamily(const char* label) {
    if (std::strcmp(label, "Graphic..") == 0) {
        InitColourFunctions();
        InitPointInTriangleFunction();
    }
}

}  // namespace

void KilnRun_InstallFamilies() { g_StartupHooks.registerFamily = RegisterFamily; }
