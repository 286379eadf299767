/*
 * Keeps one argument-checking flag, on until SetReleaseMode changes it, and rebinds the grid
 * accessors and any hooked vertex builders to match.
 */
#include "game/ReleaseMode.h"

#include "storage/DSFunctions.h"

ReleaseModeHooks g_ReleaseModeHooks;

namespace {
namespace KW_LOCAL {
bool g_ChecksOn = true;
}  // namespace KW_LOCAL
}  // namespace

void SetReleaseMode(bool checksOn) {
    KW_LOCAL::g_ChecksOn = checksOn;
    InitDSGridAccessors(checksOn);
    if (g_ReleaseModeHooks.bindVertexBuilders != nullptr) g_ReleaseModeHooks.bindVertexBuilders(checksOn);
}

bool ReleaseMode_ChecksOn() { return KW_LOCAL::g_ChecksOn; }
