/*
 * Turns a false condition into an optional non-fatal run-time error and returns false, so a caller
 * can refuse a value before the library sees it.
 */
#include "physics/PhysicsCheck.h"

#include <cstdio>

#include "core/RuntimeError.h"
#include "game/GameHeader.h"

bool Physics_Check(bool condition, const char* expression) {
    if (condition) return true;
    if (!g_RunnerSettings.physicsAssertHandler) return false;
    // The expression, then the (empty) physics context text.
    char text[1024];
    std::snprintf(text, sizeof text, "%s %s", expression, "");
    ReportRuntimeError(text, false);
    return false;
}
