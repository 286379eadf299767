// The input and window seam bound to the input tables and the window procedure.
#include "game/Input.h"
#include "game/SubsystemHooks.h"
#include "game/SubsystemHooksInput.h"
#include "game/WindowProc.h"

namespace {
namespace KW_LOCAL {

// Holds no state of its own; each call is forwarded to the input tables, the window code or a
// callback. WindowVisible is not overridden, so the inherited answer of true stays in force.
class GameInput final : public IInputHooks {
public:
    void StartFrame() override { IO_StartFrame(); }
    void Clear() override { IO_Clear(); }
    void CopyPointerSlots() override { IO_CopyPointerSlots(); }
    void DrawVirtualKeys() override { IO_DrawVirtualKeys(); }
    void DeleteAllVirtualKeys() override { IO_DeleteAllVirtualKeys(); }
    bool ProcessMessages() override { return Window_ProcessMessages(); }
    bool GameWindowActive() override { return g_WindowHasFocus; }
    void SetCursor(int32_t cursor) override { Window_SetCursor(cursor); }
    bool KeyDown(int32_t key) override { return IO_KeyDown(key) != 0; }
    bool KeyPressed(int32_t key) override { return IO_KeyPressed(key) != 0; }
    bool KeyReleased(int32_t key) override { return IO_KeyReleased(key) != 0; }
    // The second argument is the mouse device; the seam speaks for device 0 alone, here and in the
    // wheel and position calls.
    bool MouseDown(int32_t button) override { return IO_MouseButtonDown(button, 0) != 0; }
    bool MousePressed(int32_t button) override { return IO_MouseButtonPressed(button, 0) != 0; }
    bool MouseReleased(int32_t button) override { return IO_MouseButtonReleased(button, 0) != 0; }
    bool WheelUp() override { return IO_MouseWheelUp(0) != 0; }
    bool WheelDown() override { return IO_MouseWheelDown(0) != 0; }
    int32_t MouseRoomX() override { return Device_MouseX(0); }
    int32_t MouseRoomY() override { return Device_MouseY(0); }
    // The callbacks in g_InputHooks are optional: a null one makes this event, like the joystick
    // and platform steps below, do nothing.
    void PostGamepadsDiscovered() override {
        if (g_InputHooks.postGamepadsDiscovered != nullptr) g_InputHooks.postGamepadsDiscovered();
    }
    void JoystickEvents() override {
        if (g_InputHooks.joystickEvents != nullptr) g_InputHooks.joystickEvents();
    }
    void PlatformStep() override {
        if (g_InputHooks.platformStep != nullptr) g_InputHooks.platformStep();
    }
};

// Static storage keeps the object alive after installation, which the seam needs because it keeps
// a bare pointer.
GameInput g_GameInput;

}  // namespace KW_LOCAL
}  // namespace

// Takes effect at the next Hooks_Input call; a reference fetched earlier still leads to the
// previous implementation.
void Hooks_InstallGameInput() { Hooks_SetInput(&KW_LOCAL::g_GameInput); }
