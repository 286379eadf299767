// The gamepads: four pads read through the window layer's game controllers, each a record of
// the current and previous values of 16 buttons and 4 axes, polled every frame while the game
// uses gamepads (bit 4 of the header's option bits), announced as asynchronous system events
// (75) as they come and go.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t GAMEPAD_BUTTONS = 16;
constexpr int32_t GAMEPAD_AXES = 4;
constexpr uint64_t GAMEPAD_OPTION_BIT = 4;
constexpr const char* GAMEPAD_UNSUPPORTED_WARNING = "!!!!! xinput1_3.dll not found. Gamepad support disabled\n";

struct GamepadRecord {
    GamepadRecord(int32_t buttons, int32_t axes);
    bool connected = false;
    int32_t buttonCount;
    int32_t axisCount;
    std::vector<float> previousButtons;
    std::vector<float> currentButtons;  // 0 or 1; the triggers (10 and 11) 0 to 255/256
    std::vector<float> currentAxes;     // -1 to 32767/32768, up positive
    std::vector<float> previousAxes;
    float buttonThreshold = 0.5f;
    float axisDeadZone = 0.0f;
    float leftVibration = 0.0f;
    float rightVibration = 0.0f;
    std::string description;  // the controller's name, at most 512 characters
};

// Four records, then the connections polled once. `supported`: the platform has game
// controllers (else nothing ever connects and the warning is written on first use).
void Gamepad_Init(bool supported);
// Deletes the records (the table is empty) and closes the controllers.
void Gamepad_Shutdown();
bool Gamepad_Supported();
// Writes the unsupported warning once per run when gamepads are unsupported.
void Gamepad_WarnIfUnsupported();
int32_t Gamepad_Count();
// Null outside 0 to count - 1.
GamepadRecord* Gamepad_Get(int32_t pad);

// Pads that arrived connect (lowest free pad first), pads that left disconnect; also on every
// device change.
void Gamepad_PollConnections();
// Each connected pad's values of this frame, and its vibration renewed.
void Gamepad_UpdateXInput();
// A "gamepad discovered" event for every connected pad (the game restarts).
void Gamepad_PostDiscoveredEvents();

// Scripts' button and axis numbers: the gp_ constants or raw indexes.
int32_t Gamepad_MapButton(int32_t button);
int32_t Gamepad_MapAxis(int32_t axis);
// Tests of a mapped button index against the pad's threshold; an index with bit 0x1000 reads
// an axis as a button (bit 0x2000 its negative direction).
bool Gamepad_ButtonDown(const GamepadRecord& pad, int32_t index);
bool Gamepad_ButtonPressed(const GamepadRecord& pad, int32_t index);
bool Gamepad_ButtonReleased(const GamepadRecord& pad, int32_t index);
float Gamepad_ButtonValue(const GamepadRecord& pad, int32_t index);
// A mapped axis number through the pad's dead zone (bit 0x8000 negates; bit 0x1000 reads a
// button's value).
float Gamepad_AxisValue(const GamepadRecord& pad, int32_t axis);
