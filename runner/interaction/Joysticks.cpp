/*
 * Turns the state of two joystick devices into mouse events. g_Presence holds a bit for each
 * joystick found and one for a poll still to be made. Dispatching makes that poll first, then
 * reads each joystick marked present and runs its events.
 */
#include "interaction/Joysticks.h"

#include "game/Step.h"
#include "platform/window/OSJoysticks.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kLow = 20000;   // left or up below this
constexpr uint32_t kHigh = 44000;  // right or down above this

uint32_t g_Presence = JOYSTICK_TEST_PENDING;

void Dispatch(int32_t device, int32_t firstDirection, int32_t firstButton) {
    OSJoystickState s;
    // The presence bits may be out of date, so the read can still fail.
    if (!OSJoysticks_Read(device, &s)) return;
    const uint32_t x = s.position[0];
    const uint32_t y = s.position[1];
    // The axes are tested apart, so a diagonal push runs two events.
    if (x < kLow) PerformMouseEventGlobal(firstDirection);
    if (x > kHigh) PerformMouseEventGlobal(firstDirection + 1);
    if (y < kLow) PerformMouseEventGlobal(firstDirection + 2);
    if (y > kHigh) PerformMouseEventGlobal(firstDirection + 3);
    // Button k is bit k - 1: button 3 of joystick 2 is bit 2 and runs event 38.
    for (int32_t k = 1; k <= 8; ++k)
        if (s.buttons & (1u << (k - 1))) PerformMouseEventGlobal(firstButton + k);
}

}  // namespace KW_LOCAL
}  // namespace

void Joystick_Reset() { KW_LOCAL::g_Presence = JOYSTICK_TEST_PENDING; }

uint32_t Joystick_Presence() { return KW_LOCAL::g_Presence; }

void Joystick_PollPresence() {
    using namespace KW_LOCAL;
    OSJoystickState s;
    // The pending bit is left alone.
    g_Presence &= ~(JOYSTICK_1_PRESENT | JOYSTICK_2_PRESENT);
    if (OSJoysticks_Read(0, &s)) g_Presence |= JOYSTICK_1_PRESENT;
    if (OSJoysticks_Read(1, &s)) g_Presence |= JOYSTICK_2_PRESENT;
}

void Joystick_DispatchEvents() {
    using namespace KW_LOCAL;
    if (g_Presence & JOYSTICK_TEST_PENDING) {
        g_Presence &= ~JOYSTICK_TEST_PENDING;
        Joystick_PollPresence();
    }
    if ((g_Presence & (JOYSTICK_1_PRESENT | JOYSTICK_2_PRESENT)) == 0) return;
    if (g_Presence & JOYSTICK_1_PRESENT) Dispatch(0, 16, 20);
    if (g_Presence & JOYSTICK_2_PRESENT) Dispatch(1, 31, 35);
}
