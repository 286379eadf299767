// The gamepad family ("Gamepad.."): 18 names, then the layer is started.
#include "core/Builtins.h"
#include "core/Console.h"
#include "core/RuntimeError.h"
#include "interaction/Families.h"
#include "interaction/FamilyTable.h"
#include "interaction/Gamepads.h"
#include "platform/window/OSGamepads.h"

namespace {
namespace KW_LOCAL {

// Every result starts as real 0 and stays so for a pad outside the table.
GamepadRecord* Pad(DynValue* result, int argc, DynValue* args) {
    DynValue_SetReal(result, 0.0);
    return argc > 0 ? Gamepad_Get(Arg_GetInt32(args, 0)) : nullptr;
}

int32_t Arg(int argc, DynValue* args, int i) { return i < argc ? Arg_GetInt32(args, i) : 0; }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A threshold or dead zone within 0-1 is stored; anything else is reported and changes nothing.
void SetUnitValue(GamepadRecord* pad, float GamepadRecord::*field, int argc, DynValue* args, const char* message) {
    if (pad == nullptr || argc < 2) return;
    const float value = Arg_GetFloat(args, 1);
    if (!(value >= 0.0f && value <= 1.0f)) {
        ReportRuntimeError(message, false);
        return;
    }
    pad->*field = value;
}

void F_GamepadIsSupported(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, Gamepad_Supported() ? 1.0 : 0.0);
}

void F_GamepadGetDeviceCount(DynValue* result, CInstance*, CInstance*, int, DynValue*) {
    DynValue_SetReal(result, Gamepad_Count());
}

void F_GamepadIsConnected(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    if (GamepadRecord* pad = Pad(result, argc, args)) DynValue_SetReal(result, pad->connected ? 1.0 : 0.0);
}

void F_GamepadGetDescription(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    GamepadRecord* pad = Pad(result, argc, args);
    DynValue_SetString(result, pad != nullptr ? pad->description.c_str() : "");
}

void F_GamepadGetButtonThreshold(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    if (GamepadRecord* pad = Pad(result, argc, args)) DynValue_SetReal(result, pad->buttonThreshold);
}

void F_GamepadSetButtonThreshold(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SetUnitValue(Pad(result, argc, args), &GamepadRecord::buttonThreshold, argc, args,
                 "Button threshold is outside the accepted range");
}

void F_GamepadGetAxisDeadzone(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    if (GamepadRecord* pad = Pad(result, argc, args)) DynValue_SetReal(result, pad->axisDeadZone);
}

void F_GamepadSetAxisDeadzone(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    SetUnitValue(Pad(result, argc, args), &GamepadRecord::axisDeadZone, argc, args,
                 "Axis dead zone is outside the accepted range");
}

void F_GamepadButtonCount(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad != nullptr && pad->connected) DynValue_SetReal(result, pad->buttonCount);
}

void F_GamepadAxisCount(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad != nullptr && pad->connected) DynValue_SetReal(result, pad->axisCount);
}

// The button built-ins warn first when gamepads are unsupported.
template <typename Test>
void ButtonBuiltin(DynValue* result, int argc, DynValue* args, Test test) {
    Gamepad_WarnIfUnsupported();
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad != nullptr) DynValue_SetReal(result, test(*pad, Gamepad_MapButton(Arg(argc, args, 1))));
}

void F_GamepadButtonCheck(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    ButtonBuiltin(result, argc, args, [](const GamepadRecord& p, int32_t i) { return Gamepad_ButtonDown(p, i) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckPressed(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    ButtonBuiltin(result, argc, args,
                  [](const GamepadRecord& p, int32_t i) { return Gamepad_ButtonPressed(p, i) ? 1.0 : 0.0; });
}

void F_GamepadButtonCheckReleased(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    ButtonBuiltin(result, argc, args,
                  [](const GamepadRecord& p, int32_t i) { return Gamepad_ButtonReleased(p, i) ? 1.0 : 0.0; });
}

void F_GamepadButtonValue(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    ButtonBuiltin(result, argc, args,
                  [](const GamepadRecord& p, int32_t i) { return static_cast<double>(Gamepad_ButtonValue(p, i)); });
}

void F_GamepadAxisValue(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Gamepad_WarnIfUnsupported();
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad != nullptr) DynValue_SetReal(result, Gamepad_AxisValue(*pad, Gamepad_MapAxis(Arg(argc, args, 1))));
}

void F_GamepadSetVibration(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Gamepad_WarnIfUnsupported();
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad == nullptr || argc < 3) return;
    pad->leftVibration = Clamp01(Arg_GetFloat(args, 1));
    pad->rightVibration = Clamp01(Arg_GetFloat(args, 2));
}

// The script colour (red in the low byte) logged as 0x01RRGGBB; pads have no light here.
void F_GamepadSetColour(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    Gamepad_WarnIfUnsupported();
    GamepadRecord* pad = Pad(result, argc, args);
    if (pad == nullptr) return;
    const uint32_t colour = static_cast<uint32_t>(Arg(argc, args, 1));
    const uint32_t rgb = 0x01000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    g_pMainConsole->Output("setting pad color to 0x%x\n", rgb);
}

const FamilyEntry kGamepadNames[] = {
    {"gamepad_is_supported", F_GamepadIsSupported, 0, 1},
    {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0, 1},
    {"gamepad_is_connected", F_GamepadIsConnected, 1, 1},
    {"gamepad_get_description", F_GamepadGetDescription, 1, 1},
    {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1, 1},
    {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2, 1},
    {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1, 1},
    {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2, 1},
    {"gamepad_button_count", F_GamepadButtonCount, 1, 1},
    {"gamepad_button_check", F_GamepadButtonCheck, 2, 1},
    {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2, 1},
    {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2, 1},
    {"gamepad_button_value", F_GamepadButtonValue, 2, 1},
    {"gamepad_axis_count", F_GamepadAxisCount, 1, 1},
    {"gamepad_axis_value", F_GamepadAxisValue, 2, 1},
    {"gamepad_set_vibration", F_GamepadSetVibration, 3, 1},
    {"gamepad_set_color", F_GamepadSetColour, 2, 1},
    {"gamepad_set_colour", F_GamepadSetColour, 2, 1},
};
static_assert(sizeof(kGamepadNames) / sizeof(kGamepadNames[0]) == 18, "the gamepad family has 18 names");

}  // namespace KW_LOCAL
}  // namespace

void InitGamepadFunctions() {
    Family_Register(KW_LOCAL::kGamepadNames);
    Gamepad_Init(OSGamepads_Start());
}
