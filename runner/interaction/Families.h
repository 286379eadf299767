// The built-in families of this area and what start-up binds for them.
#pragma once

// "Interaction..": the 103 dialog, high-score, keyboard, mouse and joystick names; the dialogs'
// title (the window caption) starts as the game's display name.
void InitInteractionFunctions();
// "Misc..": events, the external-library calls (left out while the externals are disabled),
// window and debug output, alarms, variables by name, the clipboard and the dates: 99 names,
// 78 without the externals.
void InitMiscFunctions();
// The operating-system, display, GUI and application-surface queries, in their places among
// the platform services ("Zuna..").
void InitSystemQueryFunctions();
// The window's pause event and the platform step of each frame.
void Interaction_InstallHooks();
