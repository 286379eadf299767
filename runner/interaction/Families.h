// The built-in families of this area and what start-up binds for them.
#pragma once

// "Interaction..": the 103 dialog, high-score, keyboard, mouse and joystick names; the dialogs'
// title (the window caption) starts as the game's display name.
void InitInteractionFunctions();
// "Gamepad..": the 18 gamepad names, then the gamepad layer starts (its pads polled once).
void InitGamepadFunctions();
// "Misc..": events, the external-library calls (left out while the externals are disabled),
// window and debug output, alarms, variables by name, the clipboard and the dates: 99 names,
// 78 without the externals.
void InitMiscFunctions();
// The operating-system, display, GUI and application-surface queries, in their places among
// the platform services ("Zuna..").
void InitSystemQueryFunctions();
// The window's pause event and the platform step of each frame, and the device hooks below.
void Interaction_InstallHooks();
// Gamepads and joysticks in the input frame, the step, a restart, a device change and the
// input shutdown; the high-score table cleared at start-up and saved at shutdown.
void Interaction_InstallDeviceHooks();
