// The sound systems: the spine's audio seam, sounds by name for the named constants, and the
// "Sound.." family.
#include "audio/AudioHooks.h"
#include "core/Constants.h"
#include "kilnrun/KilnRun.h"

void KilnRun_InstallAudio() {
    Audio_InstallHooks();
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SOUND] = SoundSystems_Find;
}
