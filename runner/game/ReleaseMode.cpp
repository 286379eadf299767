#include "game/ReleaseMode.h"

#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {
bool g_ChecksOn = true;
}  // namespace KW_LOCAL
}  // namespace

void SetReleaseMode(bool checksOn) {
    KW_LOCAL::g_ChecksOn = checksOn;
    InitDSGridAccessors(checksOn);
}

bool ReleaseMode_ChecksOn() { return KW_LOCAL::g_ChecksOn; }
