/*
 * Keeps the off and started flags, but reads the new-audio option from the game options at each
 * call, so a change there takes effect at once.
 */
#include "audio/AudioSwitches.h"

#include "game/GameHeader.h"

namespace {
namespace KW_LOCAL {

bool g_Off = false;
bool g_Started = false;

}  // namespace KW_LOCAL
}  // namespace

bool Audio_IsOff() { return KW_LOCAL::g_Off; }
void Audio_SetOff(bool off) { KW_LOCAL::g_Off = off; }
bool Audio_IsNewAudio() { return g_GameOptions.newAudio; }
bool Audio_IsStarted() { return KW_LOCAL::g_Started; }
void Audio_SetStarted(bool started) { KW_LOCAL::g_Started = started; }
bool Audio_IsRunning() { return KW_LOCAL::g_Started && !KW_LOCAL::g_Off && g_GameOptions.newAudio; }
