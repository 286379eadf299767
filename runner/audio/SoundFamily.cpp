/*
 * Calls the set-up functions of the sound built-ins in turn.
 */
#include "audio/SoundFamily.h"

void InitSoundFunctions() {
    InitLegacySoundFunctions();
    InitCDFunctions();
    InitAudioFunctions();
}
