// Joysticks as the runner reads them: a device number is SDL's joystick index (the runner's
// joystick 1 is device 0). Positions run 0-65535 with the centre at 32768 (SDL's value + 32768)
// on up to six axes X, Y, Z, R, U, V; up to 32 buttons as a mask; the first hat is the point of
// view, in hundredths of a degree clockwise from up.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t OS_JOYSTICK_AXES = 6;
constexpr uint32_t OS_JOYSTICK_POV_CENTRED = 65535;

struct OSJoystickState {
    uint32_t position[OS_JOYSTICK_AXES] = {32768, 32768, 32768, 32768, 32768, 32768};
    int32_t axes = 0;          // how many of the six the device has (the others stay centred)
    uint32_t buttons = 0;      // bit k: button k + 1
    uint32_t pov = OS_JOYSTICK_POV_CENTRED;  // also without a hat
};

struct OSJoystickInfo {
    std::string name;
    int32_t axes = 0;
    int32_t buttons = 0;
    bool hasHatOrExtraAxes = false;  // a hat, or axes beyond X and Y
};

// False when there is no such joystick.
bool OSJoysticks_Read(int32_t device, OSJoystickState* state);
bool OSJoysticks_Info(int32_t device, OSJoystickInfo* info);
// Closes the joysticks opened for reading.
void OSJoysticks_CloseAll();
