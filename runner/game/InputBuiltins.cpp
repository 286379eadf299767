// The keyboard and mouse built-ins that the input module handles itself.
#include <chrono>
#include <cmath>
#include <thread>

#include "core/Builtins.h"
#include "game/Input.h"
#include "game/SubsystemHooks.h"
#include "game/WindowProc.h"
#include "platform/window/OSWindow.h"
#include "platform/window/VirtualKeys.h"

namespace {
namespace KW_LOCAL {
// These built-ins turn script calls into requests to the input layer and the window, and leave a
// real in `result`. The simulated key calls write no input table themselves but post window
// messages. The mouse checks read the frame tables of device 0. The two waits first clear the last
// key or button, then process window messages until the incoming side holds a new one.
int32_t RoundedArg(DynValue* args, int p) {
    double d = Arg_GetReal(args, p);
    // NaN, the infinities and values from 2147483648 up give 0, because converting them to a
    // 32-bit integer would be undefined.
    if (!std::isfinite(d) || d >= 2147483648.0 || d < -2147483648.0) return 0;
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(d));
}

void PostKey(WindowMessageKind kind, int32_t vk) {
    WindowMessage message;
    message.kind = kind;
    message.vk = VK_GenericOf(vk);
    // When the generic code differs from the one given, the given one travels along here;
    // otherwise the field is 0.
    message.sideVk = message.vk != vk ? vk : 0;
    OSWindow_PostMessage(message);
}

// Processes window messages and sleeps 50 ms at a time until `done` holds. A closed window ends
// the wait, and so does having no window at all once the queued messages are taken: nothing
// could ever arrive (0 is then the answer).
template <typename F>
void WaitFor(F done) {
    // What was drawn last is in the window while the game waits.
    Hooks_Graphics().FinishPresent();
    while (!done()) {
        if (!Window_ProcessMessages()) return;
        // The condition is tested again after the messages were taken, so that a key that just
        // arrived ends the wait without another sleep.
        if (done() || !OSWindow_Exists()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
}  // namespace KW_LOCAL
}  // namespace

void F_KeyboardGetNumlock(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, OSKeyboard_GetNumLock() ? 1.0 : 0.0);
}

void F_KeyboardSetNumlock(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    bool wanted = Arg_GetReal(args, 0) >= 0.5;
    // When the lock already has the wanted state, no key messages are posted, so the game sees no
    // key stroke.
    if (wanted != OSKeyboard_GetNumLock()) {
        OSKeyboard_SetNumLock(wanted);
        KW_LOCAL::PostKey(WindowMessageKind::KeyDown, VK::NumLock);
        KW_LOCAL::PostKey(WindowMessageKind::KeyUp, VK::NumLock);
    }
    DynValue_SetReal(result, 0.0);
}

void F_KeyboardKeyPress(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    int32_t key = KW_LOCAL::RoundedArg(args, 0);
    // A code outside the key table is dropped without an error; the result is 0 either way.
    if (key >= 0 && key < IO_KEY_COUNT) KW_LOCAL::PostKey(WindowMessageKind::KeyDown, key);
    DynValue_SetReal(result, 0.0);
}

void F_KeyboardKeyRelease(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    int32_t key = KW_LOCAL::RoundedArg(args, 0);
    if (key >= 0 && key < IO_KEY_COUNT) KW_LOCAL::PostKey(WindowMessageKind::KeyUp, key);
    DynValue_SetReal(result, 0.0);
}

void F_KeyboardCheckDirect(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, VK_IsDown(KW_LOCAL::RoundedArg(args, 0)) ? 1.0 : 0.0);
}

void F_MouseCheckButton(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, Mouse_CheckButton(Arg_GetInt32(args, 0), 0) ? 1.0 : 0.0);
}

void F_MouseCheckButtonPressed(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, Mouse_CheckButtonPressed(Arg_GetInt32(args, 0), 0) ? 1.0 : 0.0);
}

void F_MouseCheckButtonReleased(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    // Since RoundedArg turns NaN into 0, such an argument asks whether no button was released.
    DynValue_SetReal(result, Mouse_CheckButtonReleased(KW_LOCAL::RoundedArg(args, 0), 0) ? 1.0 : 0.0);
}

void F_KeyboardWait(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // A key pressed earlier would otherwise end the wait at once.
    IO_SetLastKey(0);
    // The wait looks at the incoming side because the frame tables are filled at the start of a
    // step, and no step starts while this call blocks.
    KW_LOCAL::WaitFor([] { return g_InputIncoming.lastKey != 0; });
    DynValue_SetReal(result, g_InputIncoming.lastKey);
}

void F_MouseWait(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    // Both sides are cleared, so neither the frame nor the incoming table still shows an older
    // click.
    g_InputFrame.lastButton[0] = 0;
    g_InputIncoming.lastButton = 0;
    KW_LOCAL::WaitFor([] { return g_InputIncoming.lastButton != 0; });
    DynValue_SetReal(result, g_InputIncoming.lastButton);
}
