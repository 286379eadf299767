/*
 * Keeps up to four SDL controllers open in a fixed slot table and reads or drives them by slot
 * number. Refresh is what fills and empties the table, so a newly plugged pad is seen only after
 * it runs. Reading, naming and rumbling look the slot up and treat an empty or out-of-range one as
 * no controller. A pad keeps its slot while attached, as the others are not moved up when one
 * leaves.
 */
#include "platform/window/OSGamepads.h"

#include <SDL2/SDL.h>

#include "platform/window/OSControllers.h"

namespace {
namespace KW_LOCAL {

// Length of one rumble request in milliseconds; a motor stops by itself unless the request is
// repeated within it.
constexpr uint32_t kRumbleMilliseconds = 250;

// Owns the open controllers; null marks a free slot.
SDL_GameController* g_Slots[OS_GAMEPAD_SLOTS] = {};

// Compares instance ids, which stay with a device while it is attached; device indices shift as
// others come and go.
bool InSlot(SDL_JoystickID id) {
    for (SDL_GameController* c : g_Slots)
        if (c != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return true;
    return false;
}

SDL_GameController* SlotController(int32_t slot) {
    if (slot < 0 || slot >= OS_GAMEPAD_SLOTS) return nullptr;
    return g_Slots[slot];
}

// SDL's 0-32767 trigger as a byte.
uint8_t TriggerByte(int16_t value) {
    // The result spans the whole byte: 16384 gives 16384 * 255 / 32767 = 127, and 32767 gives 255.
    if (value <= 0) return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(value) * 255 / 32767);
}

// SDL's y grows downwards; the pad's grows upwards.
int16_t Upwards(int16_t value) { return value == -32768 ? 32767 : static_cast<int16_t>(-value); }

}  // namespace KW_LOCAL
}  // namespace

bool OSGamepads_Start() { return OSControllers_Start(); }

void OSGamepads_Refresh() {
    using namespace KW_LOCAL;
    if (!OSControllers_Started()) return;
    SDL_GameControllerUpdate();
    for (SDL_GameController*& c : g_Slots) {
        // Detached pads are closed before new ones are placed, so a slot freed here can be taken
        // again in the same call.
        if (c != nullptr && !SDL_GameControllerGetAttached(c)) {
            SDL_GameControllerClose(c);
            c = nullptr;
        }
    }
    const int count = SDL_NumJoysticks();
    for (int device = 0; device < count; ++device) {
        if (!SDL_IsGameController(device) || InSlot(SDL_JoystickGetDeviceInstanceID(device))) continue;
        int32_t free = 0;
        while (free < OS_GAMEPAD_SLOTS && g_Slots[free] != nullptr) ++free;
        // With all slots taken, the remaining devices wait for a later refresh that finds room.
        if (free == OS_GAMEPAD_SLOTS) return;
        // A failed open stores null, so the slot stays free for the next device.
        g_Slots[free] = SDL_GameControllerOpen(device);
    }
}

bool OSGamepads_Read(int32_t slot, OSGamepadState* state) {
    using namespace KW_LOCAL;
    SDL_GameController* c = SlotController(slot);
    if (c == nullptr) return false;
    SDL_GameControllerUpdate();
    // The slot is left as it is here; the next refresh closes the controller.
    if (!SDL_GameControllerGetAttached(c)) return false;
    struct ButtonBit {
        SDL_GameControllerButton button;
        uint16_t bit;
    };
    static const ButtonBit kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, OS_PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, OS_PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, OS_PAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, OS_PAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, OS_PAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, OS_PAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, OS_PAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, OS_PAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, OS_PAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, OS_PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, OS_PAD_A},
        {SDL_CONTROLLER_BUTTON_B, OS_PAD_B},
        {SDL_CONTROLLER_BUTTON_X, OS_PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, OS_PAD_Y},
    };
    // Filled apart from the caller's state, which is written only once the read has succeeded.
    OSGamepadState s;
    for (const ButtonBit& b : kButtons)
        if (SDL_GameControllerGetButton(c, b.button)) s.buttons |= b.bit;
    s.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    // Upwards turns -32768 into 32767, since its plain negation does not fit 16 bits.
    s.leftY = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    s.rightX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.rightY = Upwards(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    *state = s;
    return true;
}

std::string OSGamepads_Name(int32_t slot) {
    SDL_GameController* c = KW_LOCAL::SlotController(slot);
    const char* name = c != nullptr ? SDL_GameControllerName(c) : nullptr;
    return name != nullptr ? name : "";
}

void OSGamepads_Rumble(int32_t slot, uint16_t low, uint16_t high) {
    if (SDL_GameController* c = KW_LOCAL::SlotController(slot)) SDL_GameControllerRumble(c, low, high, KW_LOCAL::kRumbleMilliseconds);
}

void OSGamepads_CloseAll() {
    for (SDL_GameController*& c : KW_LOCAL::g_Slots) {
        if (c != nullptr) SDL_GameControllerClose(c);
        c = nullptr;
    }
}
