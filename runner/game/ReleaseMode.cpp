#include "game/ReleaseMode.h"

#include "storage/DSFunctions.h"

namespace {
bool g_ChecksOn = true;
}  // namespace

void SetReleaseMode(bool checksOn) {
    g_ChecksOn = checksOn;
    InitDSGridAccessors(checksOn);
}

bool ReleaseMode_ChecksOn() { return g_ChecksOn; }
