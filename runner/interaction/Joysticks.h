// Joysticks 1 and 2 (the window layer's joystick devices 0 and 1): the presence of each, tested
// at the first step and on every device change, and the joystick events (mouse events 16-19
// and 21-28 for joystick 1, 31-34 and 36-43 for joystick 2) run every step while the stick is
// pushed or a button held.
#pragma once
#include <cstdint>

constexpr uint32_t JOYSTICK_1_PRESENT = 1;
constexpr uint32_t JOYSTICK_2_PRESENT = 2;
constexpr uint32_t JOYSTICK_TEST_PENDING = 0x10000;

// Only the pending test set (a new run).
void Joystick_Reset();
uint32_t Joystick_Presence();
void Joystick_PollPresence();
void Joystick_DispatchEvents();
