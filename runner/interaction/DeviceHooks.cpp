/*
 * Plugs this area's gamepad, joystick and high-score functions into the input, window and start-up
 * hook tables.
 */
#include "game/Input.h"
#include "game/Startup.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "interaction/Gamepads.h"
#include "interaction/HighScoreTable.h"
#include "interaction/Joysticks.h"

namespace {
namespace KW_LOCAL {

// The hook passes no arguments, so nothing tells which kind of device came or went, and both kinds
// are polled.
void DeviceChanged() {
    Joystick_PollPresence();
    Gamepad_PollConnections();
}

}  // namespace KW_LOCAL
}  // namespace

void Interaction_InstallDeviceHooks() {
    g_InputHooks.updateGamepads = Gamepad_UpdateXInput;
    g_InputHooks.shutdownGamepads = Gamepad_Shutdown;
    g_InputHooks.postGamepadsDiscovered = Gamepad_PostDiscoveredEvents;
    g_InputHooks.joystickEvents = Joystick_DispatchEvents;
    g_WindowHooks.deviceChanged = KW_LOCAL::DeviceChanged;
    g_StartupHooks.clearHighScores = HighScore_Clear;
    g_StartupHooks.saveHighScores = HighScore_SaveIfChanged;
}
