// The switches every operation of both sound systems tests first: audio off (-noaudio, or no
// output device), the new-audio option (the engine in use instead of the legacy sound system) and
// whether the engine has started. The front end and the engine's life cycle set them; every part
// of the engine reads them.
#pragma once

bool Audio_IsOff();
void Audio_SetOff(bool off);
// The new-audio option of the data file; Audio_Init clears it when audio is off.
bool Audio_IsNewAudio();
// Set by the engine's start, cleared by its shutdown.
bool Audio_IsStarted();
void Audio_SetStarted(bool started);
// The engine has started and audio is on: the voices, emitters and listener can be used.
bool Audio_IsRunning();
