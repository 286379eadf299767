// The sound systems: the spine's audio seam, the Ogg stream engine, sounds by name for the named
// constants, the audio debug views, the "Sound.." family, and the media-command device that
// plays the legacy system's music.
#include "audio/AudioDebugOverlay.h"
#include "audio/AudioHooks.h"
#include "audio/OggAudio.h"
#include "core/Constants.h"
#include "kilnrun/KilnRun.h"
#include "platform/mci/MpegVideoDevice.h"

void KilnRun_InstallAudio() {
    Audio_InstallHooks();
    OggAudio_Install();
    Audio_InstallDebugOverlay();
    g_ConstantHooks.findResource[CONSTANT_RESOURCE_SOUND] = SoundSystems_Find;
    Mci_SetDevice(std::make_unique<MpegVideoDevice>());
}
