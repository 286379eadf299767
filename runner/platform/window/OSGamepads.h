// Game controllers as the runner's gamepads: four slots that controllers take, lowest free slot
// first, in the order they arrive; each read as a word of sixteen buttons, two trigger bytes and
// four stick axes with up and right positive, and driven with two motor strengths.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t OS_GAMEPAD_SLOTS = 4;

// Bits of the button word (bits 10 and 11 are free: the triggers are read apart).
constexpr uint16_t OS_PAD_UP = 0x0001;
constexpr uint16_t OS_PAD_DOWN = 0x0002;
constexpr uint16_t OS_PAD_LEFT = 0x0004;
constexpr uint16_t OS_PAD_RIGHT = 0x0008;
constexpr uint16_t OS_PAD_START = 0x0010;
constexpr uint16_t OS_PAD_BACK = 0x0020;
constexpr uint16_t OS_PAD_LEFT_THUMB = 0x0040;
constexpr uint16_t OS_PAD_RIGHT_THUMB = 0x0080;
constexpr uint16_t OS_PAD_LEFT_SHOULDER = 0x0100;
constexpr uint16_t OS_PAD_RIGHT_SHOULDER = 0x0200;
constexpr uint16_t OS_PAD_A = 0x1000;
constexpr uint16_t OS_PAD_B = 0x2000;
constexpr uint16_t OS_PAD_X = 0x4000;
constexpr uint16_t OS_PAD_Y = 0x8000;

struct OSGamepadState {
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;   // 0-255
    uint8_t rightTrigger = 0;
    int16_t leftX = 0;         // -32768 to 32767; y up positive
    int16_t leftY = 0;
    int16_t rightX = 0;
    int16_t rightY = 0;
};

// Starts controller support; false when the platform has none.
bool OSGamepads_Start();
// Empties the slots of controllers that went away, then puts controllers not yet in a slot into
// the free ones.
void OSGamepads_Refresh();
// The slot's state read from its controller now; false for an empty slot or a controller that
// went away.
bool OSGamepads_Read(int32_t slot, OSGamepadState* state);
// The controller's name; empty for an empty slot.
std::string OSGamepads_Name(int32_t slot);
// Sets both motors (0-65535); renewed every frame, a setting lapses after a few frames.
void OSGamepads_Rumble(int32_t slot, uint16_t low, uint16_t high);
// Closes every controller; the slots are empty afterwards.
void OSGamepads_CloseAll();
