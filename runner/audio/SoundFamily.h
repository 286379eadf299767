// The "Sound.." family: the legacy sound built-ins, the CD and media-command built-ins and the
// audio engine's built-ins, in this order.
#pragma once

void InitSoundFunctions();

void InitLegacySoundFunctions();
void InitCDFunctions();
void InitAudioFunctions();
void InitAudioPlaybackFunctions();
void InitAudioListenerFunctions();
void InitAudioGroupFunctions();
void InitAudioSyncFunctions();
