#include "audio/AudioSwitches.h"

#include "game/GameHeader.h"

namespace {

bool g_Off = false;
bool g_Started = false;

}  // namespace

bool Audio_IsOff() { return g_Off; }
void Audio_SetOff(bool off) { g_Off = off; }
bool Audio_IsNewAudio() { return g_GameOptions.newAudio; }
bool Audio_IsStarted() { return g_Started; }
void Audio_SetStarted(bool started) { g_Started = started; }
bool Audio_IsRunning() { return g_Started && !g_Off && g_GameOptions.newAudio; }
