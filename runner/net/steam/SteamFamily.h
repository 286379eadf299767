// The steam_* built-in family.
#pragma once

// Brings Steam up (when the game has a Steam app id), then registers the family's 80 names.
void InitSteamFunctions();
