// On-screen keys that stand for keyboard keys or mouse buttons, and the mouse read per input
// device: buttons, room position, raw window position and GUI-layer position.
#include <cmath>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "game/Input.h"
#include "interaction/ArgChecks.h"
#include "game/WindowProc.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RoomDraw.h"
#include "interaction/InteractionHandlers.h"

namespace {
namespace KW_LOCAL {

// The slot a handle names (handle - 1), or -1 after reporting a bad call.
int32_t HandleSlot(int argc, DynValue* args) {
    // Callers test the returned slot with >= 0, so -1 makes them do nothing beyond the 0 they
    // already stored as result.
    if (!Args_CountIs(argc, 1)) return -1;
    if (args[0].Kind() != VALUE_REAL) {
        ReportRuntimeError("Illegal argument", false);
        return -1;
    }
    // The fraction is dropped first, so 1.9 names handle 1 and 0.9 becomes 0, which is refused.
    // The range is tested on the double, so a huge value such as 1e12 is turned away before the
    // narrowing cast. IO_VIRTUAL_KEYS itself is a legal handle because handles start at 1.
    const double handle = std::trunc(args[0].real);
    if (handle < 1.0 || handle > IO_VIRTUAL_KEYS || g_pVirtualKeys == nullptr) {
        ReportRuntimeError("Illegal virtual key handle", false);
        return -1;
    }
    return static_cast<int32_t>(handle) - 1;
}

// Rounds to nearest, unlike the truncation used for handles. In the default rounding mode halves
// go to the even number: 0.5 gives 0 and 1.5 gives 2.
int32_t RoundedDevice(DynValue* args, int i) { return static_cast<int32_t>(std::nearbyint(args[i].real)); }

// Guards the per-device arrays of g_InputFrame, which are indexed directly with this number.
bool DeviceValid(int32_t device) { return device >= 0 && device < IO_MOUSE_DEVICES; }

// The raw window position of the device mapped into GUI-layer coordinates, floored.
void ToGui(DynValue* result, int argc, DynValue* args, bool horizontal) {
    // With no argument or a device out of range, result keeps what the caller put there, whereas
    // the raw readers store 0.
    if (argc < 1) return;
    const int32_t device = Arg_GetInt32(args, 0);
    if (!DeviceValid(device)) return;
    const WindowRect rect = Window_GetApplicationSurfaceRect();
    const float origin = static_cast<float>(horizontal ? rect.left : rect.top);
    const int32_t gui = horizontal ? g_RoomDraw.guiWidth : g_RoomDraw.guiHeight;
    const int32_t screen = horizontal ? g_Display.backBufferWidth : g_Display.backBufferHeight;
    float scale = 1.0f;
    // The surface's left or top offset is taken as an equal margin on both sides, so the span
    // shown is screen - 2 * origin. A negative GUI size leaves the scale at 1, and only the margin
    // is subtracted.
    if (gui >= 0) scale = static_cast<float>(gui) / (static_cast<float>(screen) - 2.0f * origin);
    const float raw = static_cast<float>(horizontal ? g_InputFrame.deviceX[device] : g_InputFrame.deviceY[device]);
    // With screen 1920, origin 240 and GUI width 720, the scale is 720 / 1440 = 0.5, so raw 1000
    // gives 500 - 120 = 380. Raw 100 lies in the margin and gives -70.
    const float value = raw * scale - origin * scale;
    DynValue_SetReal(result, std::floor(static_cast<double>(value)));
}

}  // namespace KW_LOCAL
}  // namespace

void F_VirtualKeyAdd(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    // 0 stands for failure, since a handle is at least 1.
    DynValue_SetReal(result, 0.0);
    if (!Args_CountIs(argc, 5) || !Args_AllReal(argc, args)) return;
    const int32_t slot = g_pVirtualKeys != nullptr ? IO_FindFreeVirtualKey() : -1;
    if (slot < 0) return;
    VirtualKey& key = g_pVirtualKeys[slot];
    auto whole = [&](int i) { return static_cast<int32_t>(std::trunc(args[i].real)); };
    key.left = whole(0);
    key.top = whole(1);
    key.width = whole(2);
    key.height = whole(3);
    key.key = whole(4);
    // The far edges are stored, not computed on use, so code that changes left, top, width or
    // height must update them too.
    key.right = key.left + key.width;
    key.bottom = key.top + key.height;
    key.u = 0;
    key.v = 0;
    key.button = 0;
    // Plain assignment, so flags left by an earlier user of the slot are dropped.
    key.flags = VIRTUAL_KEY_IN_USE;  // invisible until shown
    DynValue_SetReal(result, static_cast<double>(slot + 1));
}

void F_VirtualKeyDelete(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    const int32_t slot = KW_LOCAL::HandleSlot(argc, args);
    if (slot >= 0) IO_DeleteVirtualKey(slot);
}

void F_VirtualKeyShow(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    const int32_t slot = KW_LOCAL::HandleSlot(argc, args);
    // HandleSlot yields a slot only when g_pVirtualKeys is set, so the table needs no second null
    // test here.
    if (slot >= 0) g_pVirtualKeys[slot].flags |= VIRTUAL_KEY_VISIBLE;
}

void F_VirtualKeyHide(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    const int32_t slot = KW_LOCAL::HandleSlot(argc, args);
    // Clears just the visible bit; the key stays in use and its handle can show it again.
    if (slot >= 0) g_pVirtualKeys[slot].flags &= static_cast<uint16_t>(~VIRTUAL_KEY_VISIBLE);
}

void F_DeviceMouseCheckButton(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    // Scripts pass the device first and the button second, while the Mouse_ functions take the
    // button first, hence the swapped indices.
    DynValue_SetReal(result, Mouse_CheckButton(KW_LOCAL::RoundedDevice(args, 1), KW_LOCAL::RoundedDevice(args, 0)) ? 1.0 : 0.0);
}

void F_DeviceMouseCheckButtonPressed(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, Mouse_CheckButtonPressed(KW_LOCAL::RoundedDevice(args, 1), KW_LOCAL::RoundedDevice(args, 0)) ? 1.0 : 0.0);
}

void F_DeviceMouseCheckButtonReleased(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    DynValue_SetReal(result, Mouse_CheckButtonReleased(KW_LOCAL::RoundedDevice(args, 1), KW_LOCAL::RoundedDevice(args, 0)) ? 1.0 : 0.0);
}

void F_DeviceMouseX(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const int32_t device = KW_LOCAL::RoundedDevice(args, 0);
    // An invalid device reads as 0, which a script cannot tell from a real position of 0.
    DynValue_SetReal(result, KW_LOCAL::DeviceValid(device) ? Device_MouseX(device) : 0);
}

void F_DeviceMouseY(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const int32_t device = KW_LOCAL::RoundedDevice(args, 0);
    DynValue_SetReal(result, KW_LOCAL::DeviceValid(device) ? Device_MouseY(device) : 0);
}

void F_DeviceMouseRawX(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    DynValue_SetReal(result, KW_LOCAL::DeviceValid(device) ? g_InputFrame.deviceX[device] : 0);
}

void F_DeviceMouseRawY(DynValue* result, CInstance*, CInstance*, int, DynValue* args) {
    const int32_t device = Arg_GetInt32(args, 0);
    DynValue_SetReal(result, KW_LOCAL::DeviceValid(device) ? g_InputFrame.deviceY[device] : 0);
}

// The flag selects left edge and widths when true, top edge and heights when false.
void F_DeviceMouseXToGui(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::ToGui(result, argc, args, true); }
void F_DeviceMouseYToGui(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::ToGui(result, argc, args, false); }
