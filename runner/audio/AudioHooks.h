// What the runner spine asks of the sound systems: the sound chunks of the data file, the start
// at the game's preparation, the frame's sound step, the end of a run and the shutdown.
#pragma once

// Installs the sound systems' implementation of the spine's audio seam.
void Audio_InstallHooks();
