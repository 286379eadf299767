// The keyboard and mouse built-ins of the interaction family that read and clear the input
// tables (the ones the input module handles itself are registered beside them).
#include "interaction/InteractionHandlers.h"
#include "interaction/KeyboardCheck.h"

#include "core/Builtins.h"
#include "game/Input.h"
#include "game/SubsystemHooks.h"
#include "interaction/SplashSettings.h"

namespace {
namespace KW_LOCAL {

// Takes one of the input module's per-key readers, so the same scan serves held, pressed and
// released keys. It stops at the first key set.
bool AnyKey(uint8_t (*table)(int32_t)) {
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key)
        if (table(key)) return true;
    return false;
}

// Keys 0 (none) and 1 (any) over a whole table, else the key's own flag.
bool CheckKeyIn(uint8_t (*table)(int32_t), int32_t key) {
    // Codes 0 and 1 are answered from the whole table, so their own flags count only as part of
    // that scan. The range test comes before the table is asked for any other code.
    if (key == 0) return !AnyKey(table);
    if (key == 1) return AnyKey(table);
    if (key < 0 || key >= IO_KEY_COUNT) return false;
    return table(key) != 0;
}

// A missing argument counts as key 0, so keyboard_check without one asks whether no key is held.
int32_t KeyArg(int argc, DynValue* args) { return argc > 0 ? Arg_GetInt32(args, 0) : 0; }

void SetFlag(DynValue* result, bool flag) { DynValue_SetReal(result, flag ? 1.0 : 0.0); }

}  // namespace KW_LOCAL
}  // namespace

bool Keyboard_CheckKey(int32_t key) { return KW_LOCAL::CheckKeyIn(IO_KeyDown, key); }

void F_KeyboardCheck(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    KW_LOCAL::SetFlag(result, Keyboard_CheckKey(KW_LOCAL::KeyArg(argc, args)));
}

void F_KeyboardCheckPressed(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    // Key 0 here means that no key at all has its pressed flag set, even if some are still held.
    SetFlag(result, CheckKeyIn(IO_KeyPressed, KeyArg(argc, args)));
}

void F_KeyboardCheckReleased(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    using namespace KW_LOCAL;
    SetFlag(result, CheckKeyIn(IO_KeyReleased, KeyArg(argc, args)));
}

void F_KeyboardSetMap(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Both keys are needed; with fewer arguments the map stays as it is.
    if (argc < 2) return;
    IO_SetKeyMap(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}

void F_KeyboardGetMap(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, IO_GetKeyMap(KW_LOCAL::KeyArg(argc, args)));
}

void F_KeyboardUnsetMap(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    // A key mapped to itself is an unmapped key, so this undoes every earlier keyboard_set_map.
    for (int32_t key = 0; key < IO_KEY_COUNT; ++key) IO_SetKeyMap(key, key);
}

void F_KeyboardClear(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Waiting messages are handled before the clear, so input they bring in does not turn up after
    // it.
    Hooks_Input().ProcessMessages();
    IO_KeyClear(KW_LOCAL::KeyArg(argc, args));
}

void F_MouseClear(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    Hooks_Input().ProcessMessages();
    const int32_t button = KW_LOCAL::KeyArg(argc, args);
    // -1 stands for every button, cleared one by one from 1 to IO_MOUSE_BUTTONS. Any other value
    // is passed on unchecked, a missing argument as 0.
    if (button == -1) {
        for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b) IO_MouseClear(b, 0);
    } else {
        IO_MouseClear(button, 0);
    }
}

void F_IoClear(DynValue*, CInstance*, CInstance*, int, DynValue*) {
    Hooks_Input().ProcessMessages();
    IO_Clear();
}

void F_IoHandle(DynValue*, CInstance*, CInstance*, int, DynValue*) { Hooks_Input().ProcessMessages(); }

void F_MouseWheelUp(DynValue* result, CInstance*, CInstance*, int, DynValue*) { KW_LOCAL::SetFlag(result, IO_MouseWheelUp(0)); }

void F_MouseWheelDown(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    KW_LOCAL::SetFlag(result, IO_MouseWheelDown(0));
}

void F_DeviceMouseDbclickEnable(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    // Without an argument the setting keeps its value.
    if (argc > 0) g_DeviceDoubleClick = Arg_GetBool(args, 0);
}

// Has no effect: the argument is not read and the result is not written.
void F_BrowserInputCapture(DynValue*, CInstance*, CInstance*, int, DynValue*) {}
