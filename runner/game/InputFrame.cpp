// The input frame: start-up and shutdown of the input layer, and turning the incoming tables
// (or a played-back record) into the frame tables at the start of every step.
#include <cstring>

#include "core/MemoryManager.h"
#include "game/Input.h"
#include "game/InputRecordFile.h"
#include "platform/window/OSWindow.h"

VirtualKey* g_pVirtualKeys = nullptr;
uint32_t g_VirtualKeyPreviousMask = 0;

namespace {
namespace KW_LOCAL {
bool g_FirstCapture = true;

void ReadCursorPos(int32_t* x, int32_t* y) {
    if (g_InputHooks.getCursorPos != nullptr) {
        g_InputHooks.getCursorPos(x, y);
    } else {
        OSWindow_GetGlobalMouse(x, y);
    }
}

// Before the first step the incoming side starts from the frame tables: whatever the window
// gathered before the game ran is dropped. The typed text's length goes back with its text, so
// that what is typed from now on follows the text the game sees (a character typed while the
// game started would otherwise leave a gap that hides everything typed after it).
void ResetIncomingFromFrame() {
    IncomingInput& in = g_InputIncoming;
    const FrameInput& f = g_InputFrame;
    std::memcpy(in.typedText, f.typedText, sizeof(in.typedText));
    g_TypedTextLength = 0;
    while (g_TypedTextLength < IO_TEXT_UNITS - 1 && f.typedText[g_TypedTextLength] != 0) ++g_TypedTextLength;
    in.lastChar = f.lastChar;
    in.lastKey = f.lastKey;
    in.currentKey = f.currentKey;
    std::memcpy(in.keyDown, f.keyDown, sizeof(in.keyDown));
    std::memcpy(in.keyPressed, f.keyPressed, sizeof(in.keyPressed));
    std::memcpy(in.keyReleased, f.keyReleased, sizeof(in.keyReleased));
    in.currentButton = f.currentButton[0];
    in.lastButton = f.lastButton[0];
    std::memcpy(in.mouseDown, f.mouseDown, sizeof(in.mouseDown));
    std::memcpy(in.mousePressed, f.mousePressed, sizeof(in.mousePressed));
    std::memcpy(in.mouseReleased, f.mouseReleased, sizeof(in.mouseReleased));
    in.wheelUp = f.wheelUp[0];
    in.wheelDown = f.wheelDown[0];
}
}  // namespace KW_LOCAL
}  // namespace

void IO_Init() {
    std::memset(g_PreviousPointerSlots, 0, sizeof(g_PreviousPointerSlots));
    IO_Clear();
    for (int i = 0; i < IO_KEY_COUNT; ++i) g_KeyMap[i] = i;
    KW_LOCAL::g_FirstCapture = true;
    g_VirtualKeyPreviousMask = 0;
    InputRecord_Open();
    if (g_pVirtualKeys != nullptr) MEM_FREE(g_pVirtualKeys);
    g_pVirtualKeys = static_cast<VirtualKey*>(MEM_ALLOC(sizeof(VirtualKey) * IO_VIRTUAL_KEYS));
    std::memset(g_pVirtualKeys, 0, sizeof(VirtualKey) * IO_VIRTUAL_KEYS);
    for (int i = 0; i < IO_VIRTUAL_KEYS; ++i) g_pVirtualKeys[i].slot = static_cast<uint16_t>(i);
}

void IO_Shutdown() {
    if (g_InputHooks.shutdownGamepads != nullptr) g_InputHooks.shutdownGamepads();
    InputRecord_Close();
    if (g_pVirtualKeys != nullptr) {
        MEM_FREE(g_pVirtualKeys);
        g_pVirtualKeys = nullptr;
    }
}

void IO_CaptureFrameInput() {
    using namespace KW_LOCAL;
    IncomingInput& in = g_InputIncoming;
    FrameInput& f = g_InputFrame;
    if (g_FirstCapture) {
        g_FirstCapture = false;
        ResetIncomingFromFrame();
    }
    ReadCursorPos(&f.cursorX, &f.cursorY);

    f.mouseX = in.pointerX;
    f.mouseY = in.pointerY;
    f.deviceX[0] = in.pointerX;
    f.deviceY[0] = in.pointerY;
    g_PointerSlots[0].x = in.pointerX;
    g_PointerSlots[0].y = in.pointerY;
    g_PointerSlots[0].last = 0;

    f.lastChar = in.lastChar;
    std::memcpy(f.typedText, in.typedText, sizeof(f.typedText));
    f.lastKey = in.lastKey;
    f.currentKey = in.currentKey;
    std::memcpy(f.keyDown, in.keyDown, sizeof(f.keyDown));
    f.currentButton[0] = in.currentButton;
    f.lastButton[0] = in.lastButton;
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) f.mouseDown[b] = in.mouseDown[b];
    f.wheelUp[0] = in.wheelUp;
    f.wheelDown[0] = in.wheelDown;

    // A key that went down and up between two steps is both pressed and released.
    for (int k = 0; k < IO_KEY_COUNT; ++k) {
        f.keyPressed[k] |= in.keyPressed[k];
        f.keyReleased[k] |= in.keyReleased[k];
    }
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        f.mousePressed[b] |= in.mousePressed[b];
        f.mouseReleased[b] |= in.mouseReleased[b];
    }

    std::memset(in.keyPressed, 0, sizeof(in.keyPressed));
    std::memset(in.keyReleased, 0, sizeof(in.keyReleased));
    in.wheelUp = in.wheelDown = 0;
    std::memset(in.mousePressed, 0, sizeof(in.mousePressed));
    std::memset(in.mouseReleased, 0, sizeof(in.mouseReleased));
}

void IO_StartFrame() {
    FrameInput& f = g_InputFrame;
    std::memset(f.keyPressed, 0, sizeof(f.keyPressed));
    std::memset(f.keyReleased, 0, sizeof(f.keyReleased));
    std::memset(f.wheelUp, 0, sizeof(f.wheelUp));
    std::memset(f.wheelDown, 0, sizeof(f.wheelDown));
    std::memset(f.mousePressed, 0, sizeof(f.mousePressed));
    std::memset(f.mouseReleased, 0, sizeof(f.mouseReleased));

    if (IO_IsPlayingBack()) {
        // The record holds the pointer as mouse x and y only; like a captured frame, playback
        // puts it into device 0 too, which mouse_x and mouse_y read.
        if (InputRecord_ReadFrame(&f)) {
            f.deviceX[0] = f.mouseX;
            f.deviceY[0] = f.mouseY;
        }
        return;
    }
    IO_CaptureFrameInput();
    if (g_InputHooks.updateGamepads != nullptr) g_InputHooks.updateGamepads();
    IO_UpdateVirtualKeys();
    if (IO_IsRecording()) InputRecord_WriteFrame(f);
}
