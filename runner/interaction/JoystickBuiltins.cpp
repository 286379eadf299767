// The joystick built-ins of the interaction family. They ask the device directly, whatever
// the presence bits say; a failing query gives the neutral answer.
#include <cmath>

#include "core/Builtins.h"
#include "interaction/InteractionHandlers.h"
#include "platform/window/OSJoysticks.h"

namespace {
namespace KW_LOCAL {

// Exactly 2 selects joystick 2 (device 1); any other value joystick 1.
int32_t Device(int argc, DynValue* args) { return argc > 0 && Arg_GetReal(args, 0) == 2.0 ? 1 : 0; }

// Position / 32767 - 1 of one axis; 0 when the device or the axis is missing.
void AxisPosition(DynValue* result, int argc, DynValue* args, int32_t axis) {
    OSJoystickState s;
    double value = 0.0;
    if (OSJoysticks_Read(Device(argc, args), &s) && axis < s.axes)
        value = static_cast<double>(static_cast<float>(s.position[axis])) / 32767.0 - 1.0;
    DynValue_SetReal(result, value);
}

}  // namespace KW_LOCAL
}  // namespace

void F_JoystickExists(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickState s;
    DynValue_SetReal(result, OSJoysticks_Read(KW_LOCAL::Device(argc, args), &s) ? 1.0 : 0.0);
}

void F_JoystickName(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickInfo info;
    DynValue_SetString(result, OSJoysticks_Info(KW_LOCAL::Device(argc, args), &info) ? info.name.c_str() : "");
}

void F_JoystickAxes(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickInfo info;
    DynValue_SetReal(result, OSJoysticks_Info(KW_LOCAL::Device(argc, args), &info) ? info.axes : 0);
}

void F_JoystickButtons(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickInfo info;
    DynValue_SetReal(result, OSJoysticks_Info(KW_LOCAL::Device(argc, args), &info) ? info.buttons : 0);
}

void F_JoystickHasPov(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickInfo info;
    const bool has = OSJoysticks_Info(KW_LOCAL::Device(argc, args), &info) && info.hasHatOrExtraAxes;
    DynValue_SetReal(result, has ? 1.0 : 0.0);
}

// The button is taken to the nearest whole number; outside 1-32 it is never held.
void F_JoystickCheckButton(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const double button = argc > 1 ? std::nearbyint(Arg_GetReal(args, 1)) : 0.0;
    OSJoystickState s;
    bool held = false;
    if (button >= 1.0 && button <= 32.0 && OSJoysticks_Read(KW_LOCAL::Device(argc, args), &s))
        held = (s.buttons >> (static_cast<int32_t>(button) - 1) & 1u) != 0;
    DynValue_SetReal(result, held ? 1.0 : 0.0);
}

void F_JoystickXpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 0); }
void F_JoystickYpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 1); }
void F_JoystickZpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 2); }
void F_JoystickRpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 3); }
void F_JoystickUpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 4); }
void F_JoystickVpos(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) { KW_LOCAL::AxisPosition(result, argc, args, 5); }

// Degrees clockwise from up; -1 centred, without a hat or without the joystick.
void F_JoystickPov(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    OSJoystickState s;
    double degrees = -1.0;
    if (OSJoysticks_Read(KW_LOCAL::Device(argc, args), &s) && s.pov <= 36000) degrees = s.pov / 100.0;
    DynValue_SetReal(result, degrees);
}

// The numeric-keypad key for the stick's position: 97-99 pushed down, 100-102 level (101
// centred), 103-105 up; 101 without the joystick. The argument is truncated first.
void F_JoystickDirection(DynValue* result, CInstance*, CInstance*, int argc, DynValue* args) {
    const int32_t device = argc > 0 && Arg_GetInt32(args, 0) == 2 ? 1 : 0;
    OSJoystickState s;
    if (!OSJoysticks_Read(device, &s)) {
        DynValue_SetReal(result, 101.0);
        return;
    }
    const uint32_t x = s.position[0];
    const uint32_t y = s.position[1];
    const int32_t row = y < 20000 ? 6 : (y <= 44000 ? 3 : 0);
    const int32_t column = x < 20000 ? 97 : (x <= 44000 ? 98 : 99);
    DynValue_SetReal(result, row + column);
}
