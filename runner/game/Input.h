// The input tables. Keyboard and mouse state is kept twice: the window procedure writes the
// incoming copy as messages arrive, and once per step IO_StartFrame turns it into the frame copy
// that every input built-in, built-in variable and input event reads for the whole step. The
// module also keeps the key map, the pointer slots, the on-screen virtual keys and the input
// record file (-record writes each step's frame tables, -playback reads them back).
#pragma once
#include <cstdint>
#include "core/Unbuilt.h"

class CInstance;
class IniFile;
class IBuffer;
struct DynValue;

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_MOUSE_DEVICES = 10;
constexpr int IO_MOUSE_BUTTONS = 3;
constexpr int IO_TEXT_UNITS = 1025;       // typed text, UTF-16 units with the terminator
constexpr int IO_TEXT_MAX = 1024;         // characters the typed text can be set to
constexpr int IO_POINTER_SLOTS = 128;
constexpr int IO_VIRTUAL_KEYS = 128;

struct IncomingInput {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousCurrentKey;
    uint16_t lastChar;
    uint16_t typedText[IO_TEXT_UNITS];
    uint8_t mouseDown[IO_MOUSE_BUTTONS];      // device 0, buttons 1-3
    uint8_t mousePressed[IO_MOUSE_BUTTONS];
    uint8_t mouseReleased[IO_MOUSE_BUTTONS];
    int32_t currentButton;
    int32_t lastButton;
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t pointerX;
    int32_t pointerY;
};

struct FrameInput {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t lastKey;
    int32_t currentKey;
    uint16_t lastChar;
    uint16_t typedText[IO_TEXT_UNITS];
    // Device d, button b at d * 3 + b - 1.
    uint8_t mouseDown[IO_MOUSE_DEVICES * IO_MOUSE_BUTTONS];
    uint8_t mousePressed[IO_MOUSE_DEVICES * IO_MOUSE_BUTTONS];
    uint8_t mouseReleased[IO_MOUSE_DEVICES * IO_MOUSE_BUTTONS];
    int32_t currentButton[IO_MOUSE_DEVICES];
    int32_t lastButton[IO_MOUSE_DEVICES];
    uint8_t wheelUp[IO_MOUSE_DEVICES];
    uint8_t wheelDown[IO_MOUSE_DEVICES];
    int32_t deviceX[IO_MOUSE_DEVICES];        // client coordinates
    int32_t deviceY[IO_MOUSE_DEVICES];
    int32_t mouseX;                            // device 0's pointer
    int32_t mouseY;
    int32_t cursorX;                           // the system pointer on the screen
    int32_t cursorY;
};

// A pointer slot: state (bit 31 while down; the mouse sets 0x80000003), position, two more words.
struct PointerSlot {
    uint32_t state;
    int32_t x;
    int32_t y;
    int32_t reserved;
    int32_t last;
};
constexpr uint32_t POINTER_DOWN_STATE = 0x80000003u;

constexpr uint16_t VIRTUAL_KEY_IN_USE = 1;
constexpr uint16_t VIRTUAL_KEY_VISIBLE = 2;
struct VirtualKey {
    uint16_t flags;
    uint16_t slot;
    int32_t left, top, right, bottom, width, height;  // GUI coordinates
    int32_t u, v;                                      // read from the ini, not drawn
    int32_t key;                                       // 0 when the key stands for a mouse button
    int32_t button;
};

extern IncomingInput g_InputIncoming;
extern FrameInput g_InputFrame;
extern int32_t g_TypedTextLength;  // one counter shared by both copies
extern int32_t g_KeyMap[IO_KEY_COUNT];
extern PointerSlot g_PointerSlots[IO_POINTER_SLOTS];
extern PointerSlot g_PreviousPointerSlots[IO_POINTER_SLOTS];
extern VirtualKey* g_pVirtualKeys;         // IO_VIRTUAL_KEYS slots after IO_Init, else null
extern uint32_t g_VirtualKeyPreviousMask;

// Links to what the input side reads but does not own. Every hook may be null.
struct VirtualKeyVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The GUI readers are installed by the program's start-up. Without a gamepad subsystem there
// are no pads to update or shut down (null: nothing to do). Drawing the virtual keys needs the
// overlay's drawing state, which is not built: it raises the error naming it.
struct InputHooks {
    void (*updateGamepads)() = nullptr;     // per step, outside playback
    void (*shutdownGamepads)() = nullptr;   // at the end of the run
    // A "gamepad discovered" asynchronous event for every connected pad (the game restarts).
    void (*postGamepadsDiscovered)() = nullptr;
    // The joystick events of the step.
    void (*joystickEvents)() = nullptr;
    // The system pointer on the screen; without a hook the window layer is asked.
    void (*getCursorPos)(int32_t* x, int32_t* y) = nullptr;
    // The inverse GUI projection (4 x 4, row-major, row vectors); false: identity.
    bool (*getGuiInverse)(float matrix[16]) = nullptr;
    // For drawing: GUI size (-1 each for the back buffer's), back-buffer size and the
    // application-surface rectangle's left and top.
    void (*getGuiSize)(int32_t* width, int32_t* height) = nullptr;
    void (*getBackBufferSize)(int32_t* width, int32_t* height) = nullptr;
    void (*getSurfaceOrigin)(int32_t* left, int32_t* top) = nullptr;
    // Draws untextured triangles (24-byte vertices) with the render state saved around it.
    void (*drawTriangles)(const VirtualKeyVertex* vertices, int count) = Unbuilt<"g_InputHooks.drawTriangles">{};
    // The platform services' step, run right after the input frame is taken (the pause event).
    void (*platformStep)() = nullptr;
};
extern InputHooks g_InputHooks;

// Window-side handlers; every one ignores a mapped key above 255.
void IO_OnKeyDown(int32_t key, bool repeat);
void IO_OnKeyUp(int32_t key);
void IO_OnChar(uint16_t c);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
void IO_OnMouseMove(int32_t x, int32_t y);

// Record and playback: set from the command line before IO_Init (a null name: off).
void IO_SetRecordOptions(const char* fileName, bool record, bool playback);
bool IO_IsRecording();
bool IO_IsPlayingBack();

// Per step and life.
void IO_Init();
void IO_StartFrame();
void IO_CaptureFrameInput();
void IO_DrawVirtualKeys();
void IO_Clear();
void IO_Shutdown();
// Copies the pointer slots into the previous-frame copy (the main loop, before each frame).
void IO_CopyPointerSlots();

// Frame-table accessors: codes outside their range read 0 and are ignored by setters.
uint8_t IO_KeyDown(int32_t key);
uint8_t IO_KeyPressed(int32_t key);
uint8_t IO_KeyReleased(int32_t key);
void IO_KeyClear(int32_t key);
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t mapped);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
uint16_t IO_GetLastChar();
void IO_SetLastChar(uint8_t c);
// The frame's typed text as UTF-8, in a buffer owned here (valid until the next call).
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
uint8_t IO_MouseButtonDown(int32_t button, int32_t device);
uint8_t IO_MouseButtonPressed(int32_t button, int32_t device);
uint8_t IO_MouseButtonReleased(int32_t button, int32_t device);
int32_t IO_MouseButton(int32_t device);
int32_t IO_GetLastButton(int32_t device);
void IO_SetCurrentButton(int32_t button, int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
uint8_t IO_MouseWheelUp(int32_t device);
uint8_t IO_MouseWheelDown(int32_t device);
void IO_MouseClear(int32_t button, int32_t device);
// The device's pointer in client coordinates; (0, 0) for a device outside 0-9.
void IO_GetDevicePointer(int32_t device, int32_t* x, int32_t* y);

// Mouse button tests: 1-3 that button, 0 none held, -1 any held, anything else false.
bool Mouse_CheckButton(int32_t button, int32_t device);
bool Mouse_CheckButtonPressed(int32_t button, int32_t device);
bool Mouse_CheckButtonReleased(int32_t button, int32_t device);

// Virtual keys.
int32_t IO_FindFreeVirtualKey();   // -1 when none is free
void IO_DeleteVirtualKey(int32_t slot);
void IO_DeleteAllVirtualKeys();
void IO_ReadVirtualButtons(IniFile* ini);
void IO_UpdateVirtualKeys();
void IO_SaveVirtualKeys(IBuffer* buffer);
bool IO_LoadVirtualKeys(IBuffer* buffer);

// The built-ins handled here; the interaction family registers them among its own.
void F_KeyboardGetNumlock(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_KeyboardSetNumlock(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_KeyboardKeyPress(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_KeyboardKeyRelease(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_KeyboardCheckDirect(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_MouseCheckButton(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_MouseCheckButtonPressed(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_MouseCheckButtonReleased(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_KeyboardWait(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);
void F_MouseWait(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);

// The record file: no header, one record per step.
constexpr int IO_RECORD_SIZE = 3034;
// Writes the frame tables as one record (little-endian, no padding). The typed-text length and
// the device pointers are not part of it.
void IO_EncodeRecord(const FrameInput& frame, uint8_t* out);
// Reads one record into the frame tables; the device pointers keep their values.
void IO_DecodeRecord(const uint8_t* in, FrameInput* frame);
