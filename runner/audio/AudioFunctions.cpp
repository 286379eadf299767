// The audio_ built-ins of the audio engine, registered by name in their order with their
// argument counts: playback and sound properties, the listener and emitters, groups, buffer
// sounds, play queues and streams, then sync groups, the debug views and recording.
#include "audio/SoundFamily.h"

void InitAudioFunctions() {
    InitAudioPlaybackFunctions();
    InitAudioListenerFunctions();
    InitAudioGroupFunctions();
    InitAudioSyncFunctions();
}
