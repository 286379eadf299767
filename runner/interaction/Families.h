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
// "Zuna..": the 339 platform-service names (the operating-system, display, GUI and
// application-surface queries among them), the service unavailable and the pause signal reset.
void InitZunaFunctions();
// The 33 live-tile names, registered right after the platform services.
void InitWin8Functions();
// The 4 push-notification names ("InitPushFunctions..." logged), registered after the shaders.
void InitPushFunctions();
// The platform services' 92 constants, added at the end of the constant table.
void InitZunaConstants();
// The window's pause event, the platform step of each frame, the platform constants, the
// operating-system version and the device hooks below.
void Interaction_InstallHooks();
// Gamepads and joysticks in the input frame, the step, a restart, a device change and the
// input shutdown; the high-score table cleared at start-up and saved at shutdown.
void Interaction_InstallDeviceHooks();
