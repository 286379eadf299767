// The release-mode switch (ksc_release_mode): whether the built-ins that have an unchecked form
// check their arguments.
#pragma once

// Stores the flag and binds the checking (checks on) or the unchecking handlers of the grid
// cell built-ins.
void SetReleaseMode(bool checksOn);
// On at start.
bool ReleaseMode_ChecksOn();
