// What the runner spine asks of the sound systems: the sound chunks of the data file, the start
// at the game's preparation, the frame's sound step, the end of a run and the shutdown.
#pragma once
#include <cstdint>

// Installs the sound systems' implementation of the spine's audio seam.
void Audio_InstallHooks();
// The sound named so (exactly) in the sound system in use: the last asset of the audio engine,
// or the first sound of the legacy list; -1 when none.
int32_t SoundSystems_Find(const char* name);
