// The incoming and frame input tables: the window-side handlers, the frame accessors and
// setters the built-ins use, and clearing.
#include <cstring>

#include "game/Input.h"
#include "storage/UTF8.h"

// Holds the two sides of the input state. Window handlers write the incoming side as messages
// arrive, and the accessors read the frame side, which IO_CaptureFrameInput fills from the
// incoming one at the start of a step. A setter that writes both sides therefore lasts, while one
// that writes only the frame side, such as IO_SetCurrentKey, holds until the next capture. Pointer
// slots are handled apart, with a second copy that the virtual keys use up.
IncomingInput g_InputIncoming;
FrameInput g_InputFrame;
// Length of the incoming typed text, and the index where the next character goes. It must change
// together with that text.
int32_t g_TypedTextLength = 0;
// Applied when a key message arrives, so the tables are indexed by mapped codes.
int32_t g_KeyMap[IO_KEY_COUNT];
PointerSlot g_PointerSlots[IO_POINTER_SLOTS];
PointerSlot g_PreviousPointerSlots[IO_POINTER_SLOTS];
InputHooks g_InputHooks;

namespace {
namespace KW_LOCAL {
// The key map is the identity until IO_Init has run.
struct KeyMapStart {
    // Runs during static initialisation. A map left at zero would turn each key into key 0.
    KeyMapStart() {
        for (int i = 0; i < IO_KEY_COUNT; ++i) g_KeyMap[i] = i;
    }
} g_KeyMapStart;

// UTF-8 of the frame's typed text: at most three bytes per unit.
char g_KeyboardString[IO_TEXT_UNITS * 3 + 1];

bool KeyInRange(int32_t key) { return key >= 0 && key < IO_KEY_COUNT; }
bool DeviceInRange(int32_t device) { return device >= 0 && device < IO_MOUSE_DEVICES; }
bool ButtonInRange(int32_t button) { return button >= 1 && button <= IO_MOUSE_BUTTONS; }
// Each device has a row of IO_MOUSE_BUTTONS entries and buttons count from 1, so button 2 of
// device 1 is at IO_MOUSE_BUTTONS + 1. Callers check both ranges first.
int MouseIndex(int32_t button, int32_t device) { return device * IO_MOUSE_BUTTONS + button - 1; }

// The key a delivered code stands for, or -1 when the map sends it outside 0-255.
int32_t MapKey(int32_t key) {
    // Codes past the table come back unmapped and negative ones as -1; the handlers' own range
    // test then drops both. That test also catches map entries that lead outside the table.
    if (!KeyInRange(key)) return key >= IO_KEY_COUNT ? key : -1;
    return g_KeyMap[key];
}
}  // namespace KW_LOCAL
}  // namespace

void IO_OnKeyDown(int32_t key, bool repeat) {
    key = KW_LOCAL::MapKey(key);
    if (!KW_LOCAL::KeyInRange(key)) return;
    IncomingInput& in = g_InputIncoming;
    // Remembers the key held before this one for IO_OnKeyUp. With 65 held and 66 pressed it is 65,
    // and repeats of 66 do not overwrite it.
    if (in.currentKey != key) in.previousCurrentKey = in.currentKey;
    in.lastKey = key;
    in.currentKey = key;
    // A hold counts as one press. A repeat that arrives after IO_KeyClear marks the key down again
    // but not pressed.
    if (!in.keyDown[key] && !repeat) in.keyPressed[key] = 1;
    in.keyDown[key] = 1;
}

void IO_OnKeyUp(int32_t key) {
    using namespace KW_LOCAL;
    key = MapKey(key);
    if (!KeyInRange(key)) return;
    IncomingInput& in = g_InputIncoming;
    // Releasing the current key falls back to the one before it if that is still down: hold 65,
    // press and release 66, and 65 is current again. Releasing a key that is not current leaves
    // the current one alone.
    if (in.currentKey == key) {
        int32_t previous = in.previousCurrentKey;
        if (KeyInRange(previous) && in.keyDown[previous]) {
            // After such a fallback the remembered key can be the very key now going up, and its
            // down flag is cleared only further below. Without this test it would stay current
            // after its release.
            in.currentKey = previous == key ? 0 : previous;
        } else {
            in.currentKey = 0;
        }
    }
    in.keyDown[key] = 0;
    in.keyReleased[key] = 1;
}

void IO_OnChar(uint16_t c) {
    IncomingInput& in = g_InputIncoming;
    // Set before any filtering, so backspace and control characters show up as the last character
    // too.
    in.lastChar = c;
    // Runs before the character is added, so there is room for it and for the terminator.
    if (g_TypedTextLength >= IO_TEXT_UNITS - 2) {
        // The text restarts from the last character typed.
        in.typedText[0] = in.typedText[g_TypedTextLength - 1];
        g_TypedTextLength = 1;
        in.typedText[1] = 0;
    }
    if (c == 8) {
        // Backspace on an empty text changes nothing.
        if (g_TypedTextLength > 0) {
            --g_TypedTextLength;
            in.typedText[g_TypedTextLength] = 0;
        }
        return;
    }
    // Control characters are never added (a character whose code merely ends in such a byte is).
    if (c < 32) return;
    in.typedText[g_TypedTextLength++] = c;
    in.typedText[g_TypedTextLength] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!KW_LOCAL::ButtonInRange(button)) return;
    IncomingInput& in = g_InputIncoming;
    in.lastButton = button;
    in.currentButton = button;
    // A second down message without an up between them is not a new press.
    if (!in.mouseDown[button - 1]) in.mousePressed[button - 1] = 1;
    in.mouseDown[button - 1] = 1;
    // The first button also acts as pointer slot 0, which is how the mouse can reach the on-screen
    // keys.
    if (button == 1) {
        g_PointerSlots[0].state = POINTER_DOWN_STATE;
        g_PointerSlots[0].x = x;
        g_PointerSlots[0].y = y;
        g_PointerSlots[0].last = 0;
    }
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    if (!KW_LOCAL::ButtonInRange(button)) return;
    IncomingInput& in = g_InputIncoming;
    in.currentButton = 0;
    in.mouseDown[button - 1] = 0;
    // Unlike a key release, this withdraws a press that was not captured yet: a button that goes
    // down and up between two steps shows as released only.
    in.mousePressed[button - 1] = 0;
    in.mouseReleased[button - 1] = 1;
    if (button == 1) {
        g_PointerSlots[0].state = 0;
        g_PointerSlots[0].x = x;
        g_PointerSlots[0].y = y;
    }
}

// The wheel is a flag, not a count: several notches before the next capture read as one.
void IO_OnWheelUp() { g_InputIncoming.wheelUp = 1; }
void IO_OnWheelDown() { g_InputIncoming.wheelDown = 1; }

void IO_OnMouseMove(int32_t x, int32_t y) {
    g_InputIncoming.pointerX = x;
    g_InputIncoming.pointerY = y;
}

// Both sides are cleared, since the next capture would bring back whatever the incoming side still
// held. The key map, the pointer slots and the pointer position are kept.
void IO_Clear() {
    using namespace KW_LOCAL;
    IncomingInput& in = g_InputIncoming;
    FrameInput& f = g_InputFrame;
    g_TypedTextLength = 0;
    // A zero first unit is enough to empty the text, as readers stop at the first zero.
    in.typedText[0] = 0;
    f.typedText[0] = 0;
    in.lastKey = in.currentKey = in.previousCurrentKey = 0;
    f.lastKey = f.currentKey = 0;
    in.lastChar = 0;
    f.lastChar = 0;
    std::memset(in.keyDown, 0, sizeof(in.keyDown));
    std::memset(in.keyPressed, 0, sizeof(in.keyPressed));
    std::memset(in.keyReleased, 0, sizeof(in.keyReleased));
    std::memset(f.keyDown, 0, sizeof(f.keyDown));
    std::memset(f.keyPressed, 0, sizeof(f.keyPressed));
    std::memset(f.keyReleased, 0, sizeof(f.keyReleased));
    in.lastButton = in.currentButton = 0;
    f.lastButton[0] = f.currentButton[0] = 0;
    in.wheelUp = in.wheelDown = 0;
    f.wheelUp[0] = f.wheelDown[0] = 0;
    std::memset(in.mouseDown, 0, sizeof(in.mouseDown));
    std::memset(in.mousePressed, 0, sizeof(in.mousePressed));
    std::memset(in.mouseReleased, 0, sizeof(in.mouseReleased));
    // Of the frame's mouse buttons, only device 0 is cleared.
    for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b) {
        f.mouseDown[MouseIndex(b, 0)] = 0;
        f.mousePressed[MouseIndex(b, 0)] = 0;
        f.mouseReleased[MouseIndex(b, 0)] = 0;
    }
}

// IO_UpdateVirtualKeys resets the states in this copy and not in the live slots, so a pointer that
// stays down needs a new copy for each step in which it should count.
void IO_CopyPointerSlots() { std::memcpy(g_PreviousPointerSlots, g_PointerSlots, sizeof(g_PointerSlots)); }

uint8_t IO_KeyDown(int32_t key) { return KW_LOCAL::KeyInRange(key) ? g_InputFrame.keyDown[key] : 0; }
uint8_t IO_KeyPressed(int32_t key) { return KW_LOCAL::KeyInRange(key) ? g_InputFrame.keyPressed[key] : 0; }
uint8_t IO_KeyReleased(int32_t key) { return KW_LOCAL::KeyInRange(key) ? g_InputFrame.keyReleased[key] : 0; }

void IO_KeyClear(int32_t key) {
    if (!KW_LOCAL::KeyInRange(key)) return;
    g_InputFrame.keyDown[key] = g_InputFrame.keyPressed[key] = g_InputFrame.keyReleased[key] = 0;
    // With the incoming side left set, a held key would be down again after the next capture.
    g_InputIncoming.keyDown[key] = g_InputIncoming.keyPressed[key] = g_InputIncoming.keyReleased[key] = 0;
}

int32_t IO_GetKeyMap(int32_t key) { return KW_LOCAL::KeyInRange(key) ? g_KeyMap[key] : key; }

void IO_SetKeyMap(int32_t key, int32_t mapped) {
    // The target is not range-checked here. A target outside the table, such as -1, mutes the key,
    // because the handlers drop it after mapping.
    if (KW_LOCAL::KeyInRange(key)) g_KeyMap[key] = mapped;
}

int32_t IO_GetLastKey() { return g_InputFrame.lastKey; }

void IO_SetLastKey(int32_t key) {
    g_InputFrame.lastKey = key;
    g_InputIncoming.lastKey = key;
    // The frame's current key is not touched and stands until the next capture.
    g_InputIncoming.currentKey = 0;
}

int32_t IO_GetCurrentKey() { return g_InputFrame.currentKey; }

void IO_SetCurrentKey(int32_t key) {
    if (KW_LOCAL::KeyInRange(key)) g_InputFrame.currentKey = key;
}

uint16_t IO_GetLastChar() { return g_InputFrame.lastChar; }

void IO_SetLastChar(uint8_t c) {
    // The byte is sign-extended: 0x41 stays 0x0041, but 0xE9 becomes 0xFFE9.
    uint16_t widened = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c)));
    g_InputFrame.lastChar = widened;
    g_InputIncoming.lastChar = widened;
}

// The result points into one shared buffer, so the next call overwrites it; keep a copy to hold on
// to the text.
const char* IO_GetKeyboardString() {
    char* out = KW_LOCAL::g_KeyboardString;
    for (int i = 0; i < IO_TEXT_UNITS && g_InputFrame.typedText[i] != 0; ++i) {
        UTF8_EncodeChar(&out, g_InputFrame.typedText[i]);
    }
    *out = '\0';
    return KW_LOCAL::g_KeyboardString;
}

void IO_SetKeyboardString(const char* text) {
    if (text == nullptr) {
        g_TypedTextLength = 0;
        g_InputFrame.typedText[0] = 0;
        g_InputIncoming.typedText[0] = 0;
        return;
    }
    int32_t n = UTF8_Length(text);
    if (n > IO_TEXT_MAX) n = IO_TEXT_MAX;
    if (n < 0) n = 0;
    const char* cursor = text;
    for (int32_t i = 0; i < n; ++i) g_InputFrame.typedText[i] = UTF8_DecodeChar(&cursor);
    g_InputFrame.typedText[n] = 0;
    g_TypedTextLength = n;
    // Both sides get the text and the length, so that characters typed later follow it and the
    // next capture does not bring the old text back.
    std::memcpy(g_InputIncoming.typedText, g_InputFrame.typedText, sizeof(g_InputFrame.typedText));
}

uint8_t IO_MouseButtonDown(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    return ButtonInRange(button) && DeviceInRange(device) ? g_InputFrame.mouseDown[MouseIndex(button, device)] : 0;
}
uint8_t IO_MouseButtonPressed(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    return ButtonInRange(button) && DeviceInRange(device) ? g_InputFrame.mousePressed[MouseIndex(button, device)] : 0;
}
uint8_t IO_MouseButtonReleased(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    return ButtonInRange(button) && DeviceInRange(device) ? g_InputFrame.mouseReleased[MouseIndex(button, device)] : 0;
}

int32_t IO_MouseButton(int32_t device) { return KW_LOCAL::DeviceInRange(device) ? g_InputFrame.currentButton[device] : 0; }
int32_t IO_GetLastButton(int32_t device) { return KW_LOCAL::DeviceInRange(device) ? g_InputFrame.lastButton[device] : 0; }

void IO_SetCurrentButton(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    if (ButtonInRange(button) && DeviceInRange(device)) g_InputFrame.currentButton[device] = button;
}

void IO_SetLastButton(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    if (ButtonInRange(button) && DeviceInRange(device)) g_InputFrame.lastButton[device] = button;
}

uint8_t IO_MouseWheelUp(int32_t device) { return KW_LOCAL::DeviceInRange(device) ? g_InputFrame.wheelUp[device] : 0; }
uint8_t IO_MouseWheelDown(int32_t device) { return KW_LOCAL::DeviceInRange(device) ? g_InputFrame.wheelDown[device] : 0; }

void IO_MouseClear(int32_t button, int32_t device) {
    using namespace KW_LOCAL;
    if (!ButtonInRange(button) || !DeviceInRange(device)) return;
    int i = MouseIndex(button, device);
    g_InputFrame.mouseDown[i] = g_InputFrame.mousePressed[i] = g_InputFrame.mouseReleased[i] = 0;
    // The incoming side has no other devices, so for them the frame entry is the whole state.
    if (device == 0) {
        g_InputIncoming.mouseDown[button - 1] = 0;
        g_InputIncoming.mousePressed[button - 1] = 0;
        g_InputIncoming.mouseReleased[button - 1] = 0;
    }
}

void IO_GetDevicePointer(int32_t device, int32_t* x, int32_t* y) {
    // An unknown device reports 0, 0. Either output pointer may be null.
    int32_t px = 0, py = 0;
    if (KW_LOCAL::DeviceInRange(device)) {
        px = g_InputFrame.deviceX[device];
        py = g_InputFrame.deviceY[device];
    }
    if (x != nullptr) *x = px;
    if (y != nullptr) *y = py;
}

namespace {
namespace KW_LOCAL {
// Button 0 asks for none and -1 for any. With the row 0, 1, 0, buttons 2 and -1 give true while 1
// and 0 give false. An unknown device gives false even for button 0.
bool CheckTable(const uint8_t* table, int32_t button, int32_t device) {
    if (!DeviceInRange(device)) return false;
    const uint8_t* d = table + device * IO_MOUSE_BUTTONS;
    bool any = d[0] || d[1] || d[2];
    if (ButtonInRange(button)) return d[button - 1] != 0;
    if (button == 0) return !any;
    if (button == -1) return any;
    return false;
}
}  // namespace KW_LOCAL
}  // namespace

bool Mouse_CheckButton(int32_t button, int32_t device) {
    return KW_LOCAL::CheckTable(g_InputFrame.mouseDown, button, device);
}
bool Mouse_CheckButtonPressed(int32_t button, int32_t device) {
    return KW_LOCAL::CheckTable(g_InputFrame.mousePressed, button, device);
}
bool Mouse_CheckButtonReleased(int32_t button, int32_t device) {
    return KW_LOCAL::CheckTable(g_InputFrame.mouseReleased, button, device);
}
