/*
 * Reads joysticks by SDL device index while keeping them open by instance id between calls. Both
 * the state and the info query go through one lookup, which starts controller support if needed,
 * drops detached devices and opens the wanted one on first use. Device indices can shift when
 * something is unplugged, so the index is turned into an id on each call. The open handles belong
 * to the map until they are detached or all closed.
 */
#include "platform/window/OSJoysticks.h"

#include <SDL2/SDL.h>

#include <map>

#include "platform/window/OSControllers.h"

namespace {
namespace KW_LOCAL {

// Joysticks stay open while attached, by SDL instance id.
std::map<SDL_JoystickID, SDL_Joystick*>& Open() {
    static std::map<SDL_JoystickID, SDL_Joystick*> open;
    return open;
}

// Gives the open joystick at this index, or null when support did not start, the index is out of
// range or the open fails. The handle stays owned by the map, so callers must not close it.
SDL_Joystick* Joystick(int32_t device) {
    if (!OSControllers_Start() || device < 0) return nullptr;
    SDL_JoystickUpdate();
    std::map<SDL_JoystickID, SDL_Joystick*>& open = Open();
    for (auto it = open.begin(); it != open.end();) {
        if (SDL_JoystickGetAttached(it->second)) {
            ++it;
        } else {
            SDL_JoystickClose(it->second);
            // Erasing returns the next entry, which keeps the loop valid while it removes.
            it = open.erase(it);
        }
    }
    if (device >= SDL_NumJoysticks()) return nullptr;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    if (id < 0) return nullptr;
    auto found = open.find(id);
    if (found != open.end()) return found->second;
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    // A failed open is not stored, so the next call tries again.
    if (joystick != nullptr) open[id] = joystick;
    return joystick;
}

uint32_t PovOf(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        // A centred hat, or a combination not listed, has no direction.
        default: return OS_JOYSTICK_POV_CENTRED;
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool OSJoysticks_Read(int32_t device, OSJoystickState* state) {
    SDL_Joystick* j = KW_LOCAL::Joystick(device);
    if (j == nullptr) return false;
    OSJoystickState s;
    const int axes = SDL_JoystickNumAxes(j);
    s.axes = axes < 0 ? 0 : (axes > OS_JOYSTICK_AXES ? OS_JOYSTICK_AXES : axes);
    // Adding 32768 moves SDL's signed range to 0-65535: -32768 becomes 0 and 0 becomes 32768.
    for (int a = 0; a < s.axes; ++a)
        s.position[a] = static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(j, a)) + 32768);
    const int buttons = SDL_JoystickNumButtons(j);
    // The mask has 32 bits, so further buttons are left out.
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b)) s.buttons |= 1u << b;
    if (SDL_JoystickNumHats(j) > 0) s.pov = KW_LOCAL::PovOf(SDL_JoystickGetHat(j, 0));
    *state = s;
    return true;
}

bool OSJoysticks_Info(int32_t device, OSJoystickInfo* info) {
    SDL_Joystick* j = KW_LOCAL::Joystick(device);
    if (j == nullptr) return false;
    const char* name = SDL_JoystickName(j);
    info->name = name != nullptr ? name : "";
    const int axes = SDL_JoystickNumAxes(j);
    info->axes = axes < 0 ? 0 : (axes > OS_JOYSTICK_AXES ? OS_JOYSTICK_AXES : axes);
    info->buttons = SDL_JoystickNumButtons(j) > 0 ? SDL_JoystickNumButtons(j) : 0;
    // The axis count is already capped at six, which does not affect the test for more than two.
    info->hasHatOrExtraAxes = SDL_JoystickNumHats(j) > 0 || info->axes > 2;
    return true;
}

void OSJoysticks_CloseAll() {
    for (auto& [id, joystick] : KW_LOCAL::Open()) SDL_JoystickClose(joystick);
    KW_LOCAL::Open().clear();
}
